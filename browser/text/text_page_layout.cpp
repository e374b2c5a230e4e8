#include "browser/text/text_page_layout.h"

#include "browser/text/screen_buffer.h"

namespace {

constexpr uint8_t kTitleForeground = 0x0F;
constexpr uint8_t kLineForeground = 0x07;
constexpr uint8_t kBodyForeground = 0x01;
constexpr uint8_t kBarBackground = 0x10;   // blue
constexpr uint8_t kBodyBackground = 0x70;  // light grey

constexpr uint8_t kDefaultMargin = 2;
constexpr uint8_t kDefaultValueGap = 2;
constexpr uint8_t kNarrowPromptWidth = 24;
constexpr uint8_t kWidePromptWidth = 37;

constexpr FRAME_LAYOUT Frame(FRAME_TYPE type, uint16_t width, uint16_t height, uint16_t row,
                             uint16_t column, uint8_t foreground, uint8_t background) {
  return {.frame_type = type,
          .foreground = foreground,
          .background = background,
          .reserved = 0,
          .width = width,
          .height = height,
          .row = row,
          .column = column,
          .reserved2 = 0};
}

}  // namespace

const FRAME_LAYOUT kFrameLayouts100x31[kPageFrameCount] = {
    Frame(kTitleFrame, 100, 1, 0, 0, kTitleForeground, kBarBackground),
    Frame(kSecondTitleFrame, 100, 1, 1, 0, kLineForeground, kBarBackground),
    Frame(kControlsFrame, 64, 26, 3, 1, kBodyForeground, kBodyBackground),
    Frame(kHelpFrame, 32, 11, 3, 67, kBodyForeground, kBodyBackground),
    Frame(kKeyLegendFrame, 32, 13, 16, 67, kBodyForeground, kBodyBackground),
    Frame(kBottomLineFrame, 100, 1, 30, 0, kLineForeground, kBarBackground),
};

const FRAME_LAYOUT kFrameLayouts80x24[kPageFrameCount] = {
    Frame(kTitleFrame, 80, 1, 0, 0, kTitleForeground, kBarBackground),
    Frame(kSecondTitleFrame, 80, 1, 1, 0, kLineForeground, kBarBackground),
    Frame(kControlsFrame, 51, 20, 3, 1, kBodyForeground, kBodyBackground),
    Frame(kHelpFrame, 25, 9, 3, 54, kBodyForeground, kBodyBackground),
    Frame(kKeyLegendFrame, 25, 9, 13, 54, kBodyForeground, kBodyBackground),
    Frame(kBottomLineFrame, 80, 1, 23, 0, kLineForeground, kBarBackground),
};

const FRAME_LAYOUT* gFrameLayouts = kFrameLayouts80x24;
UINTN gFrameMargin = kDefaultMargin;
UINTN gValueGap = kDefaultValueGap;
UINTN gPromptWidth = kNarrowPromptWidth;

void SetupScreenGeometry() {
  SelectConsoleMode();
  gFrameMargin = kDefaultMargin;
  gValueGap = kDefaultValueGap;
  gPromptWidth = kNarrowPromptWidth;
  gFrameLayouts = kFrameLayouts80x24;
  if (gTextColumns == kMaxScreenColumns) {
    gPromptWidth = kWidePromptWidth;
    gFrameLayouts = kFrameLayouts100x31;
  }
}
