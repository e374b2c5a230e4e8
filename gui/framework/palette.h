// The colours that widgets draw with where a window's table gives none. The front end hands over
// its theme's palette while it runs; until then the graphics layer keeps the design's.
#pragma once

#include <cstdint>

struct GUI_PALETTE {
  uint32_t accent;  // focus frames, a switch's labels, the curves of graphs
};

// The palette in use. It is never null.
extern const GUI_PALETTE* gPalette;
// The palette in place before the front end installs its theme's.
extern const GUI_PALETTE kDefaultPalette;
