// The pointer's picture: a 32 x 32 view on the screen view that shows the arrow of the front
// end's image set. Widgets switch it to the hand while the pointer is over something clickable.
#pragma once

#include <cstdint>

class CElement;
class CView;

inline constexpr int32_t kCursorElementSize = 32;

// A plain element with the cursor view under `parent`. The caller drops one of its two
// references; the view keeps the other.
CElement* CreateCursorElement(CView* parent);
