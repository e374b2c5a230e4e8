// The pointer's picture: a 32 x 32 view on the screen view that shows the arrow of the front
// end's image set. Widgets switch it to the hand while the pointer is over something clickable.
#pragma once

#include <cstdint>

#include "uefi/base.h"

class CElement;
class CView;

inline constexpr EFI_GUID kCursorImageSet = {
    0xCC5840D2, 0xD8EA, 0x459E, {0xBA, 0xF4, 0x34, 0x9A, 0xC7, 0x10, 0xEB, 0xBE}};
inline constexpr uint16_t kCursorArrowImage = 2560;
inline constexpr uint16_t kCursorHandImage = 2561;
inline constexpr int32_t kCursorElementSize = 32;

// A plain element with the cursor view under `parent`. The caller drops one of its two
// references; the view keeps the other.
CElement* CreateCursorElement(CView* parent);
