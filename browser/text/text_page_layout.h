// The layout of the text-mode setup page: six frames (titles, controls, help, key legend, bottom
// line) in one table per screen size, and the column widths of its controls. SetupScreenGeometry
// picks the console mode and the table that suits it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "uefi/base.h"

enum FRAME_TYPE : uint32_t {
  kControlsFrame = 0,
  kTitleFrame = 1,
  kHelpFrame = 2,
  kKeyLegendFrame = 3,
  kSecondTitleFrame = 4,
  kBottomLineFrame = 5,
};

struct FRAME_LAYOUT {
  uint32_t frame_type;
  uint8_t foreground;
  uint8_t background;
  uint16_t reserved;
  uint16_t width;
  uint16_t height;
  uint16_t row;
  uint16_t column;
  uint32_t reserved2;
};
static_assert(sizeof(FRAME_LAYOUT) == 20);
static_assert(offsetof(FRAME_LAYOUT, width) == 8);

inline constexpr size_t kPageFrameCount = 6;

// The frames of the 80 x 24 screen (the default) and of the 100 x 31 one.
extern const FRAME_LAYOUT kFrameLayouts80x24[kPageFrameCount];
extern const FRAME_LAYOUT kFrameLayouts100x31[kPageFrameCount];

extern const FRAME_LAYOUT* gFrameLayouts;
// Cells between a frame's edge and its controls, between a prompt and its value, and the width
// of the prompt column.
extern UINTN gFrameMargin;
extern UINTN gValueGap;
extern UINTN gPromptWidth;

// Selects the console mode of the geometry, then the layout values that go with its width.
void SetupScreenGeometry();
