// The geometry of a text-mode setup page: six frames (title lines, controls, help, key legend,
// bottom line) laid out for an 80 x 24 or a 100 x 31 screen, and the column widths that the page
// controls lay their prompts and values out by.
#pragma once

#include <cstddef>
#include <cstdint>

#include "uefi/base.h"

enum FRAME_TYPE : uint32_t {
  kFrameControls = 0,
  kFrameTitle = 1,
  kFrameHelp = 2,
  kFrameLegend = 3,
  kFrameSecondTitle = 4,
  kFrameBottom = 5,
};
inline constexpr UINTN kFrameCount = 6;

struct FRAME_LAYOUT {
  uint32_t frame_type;  // FRAME_TYPE
  uint16_t width;
  uint16_t height;
  uint16_t row;
  uint16_t column;
  uint8_t foreground;
  uint8_t background;
  uint8_t reserved[6];
};
static_assert(sizeof(FRAME_LAYOUT) == 20);
static_assert(offsetof(FRAME_LAYOUT, width) == 4);
static_assert(offsetof(FRAME_LAYOUT, column) == 10);
static_assert(offsetof(FRAME_LAYOUT, foreground) == 12);

// The six frames of the current geometry, in the order the page builds them.
extern const FRAME_LAYOUT* gFrameLayouts;
// Cells between a frame's edge and its controls, between a prompt and its value, and the width
// of the prompt column.
extern uint16_t gFrameMargin;
extern uint16_t gValueGap;
extern uint16_t gPromptWidth;

// Chooses the console mode, then the frame layouts and column widths that fit it.
EFI_STATUS SetupScreenGeometry();
// Where a two-column control's value starts, counted from the control's column.
uint16_t ControlValueOffset();
// The layout of `type` in the current geometry, or null.
const FRAME_LAYOUT* FindFrameLayout(uint32_t type);
