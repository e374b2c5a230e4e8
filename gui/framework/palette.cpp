#include "gui/framework/palette.h"

const GUI_PALETTE kDefaultPalette = {.accent = 0xFF1CECFE};
const GUI_PALETTE* gPalette = &kDefaultPalette;
