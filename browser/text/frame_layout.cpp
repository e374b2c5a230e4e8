#include "browser/text/frame_layout.h"

#include "browser/text/screen_buffer.h"

namespace {

constexpr UINTN kWideColumns = 100;
constexpr uint16_t kNarrowPromptWidth = 24;
constexpr uint16_t kWidePromptWidth = 37;
constexpr uint16_t kDefaultMargin = 2;
constexpr uint16_t kDefaultValueGap = 2;

constexpr uint8_t kWhite = 15;
constexpr uint8_t kLightGrey = 7;
constexpr uint8_t kBlue = 1;
constexpr uint8_t kOnBlue = 0x10;
constexpr uint8_t kOnLightGrey = 0x70;

constexpr FRAME_LAYOUT kLayouts100x31[kFrameCount] = {
    {kFrameTitle, 100, 1, 0, 0, kWhite, kOnBlue, {}},
    {kFrameSecondTitle, 100, 1, 1, 0, kLightGrey, kOnBlue, {}},
    {kFrameControls, 64, 26, 3, 1, kBlue, kOnLightGrey, {}},
    {kFrameHelp, 32, 11, 3, 67, kBlue, kOnLightGrey, {}},
    {kFrameLegend, 32, 13, 16, 67, kBlue, kOnLightGrey, {}},
    {kFrameBottom, 100, 1, 30, 0, kLightGrey, kOnBlue, {}},
};

constexpr FRAME_LAYOUT kLayouts80x24[kFrameCount] = {
    {kFrameTitle, 80, 1, 0, 0, kWhite, kOnBlue, {}},
    {kFrameSecondTitle, 80, 1, 1, 0, kLightGrey, kOnBlue, {}},
    {kFrameControls, 51, 20, 3, 1, kBlue, kOnLightGrey, {}},
    {kFrameHelp, 25, 9, 3, 54, kBlue, kOnLightGrey, {}},
    {kFrameLegend, 25, 9, 13, 54, kBlue, kOnLightGrey, {}},
    {kFrameBottom, 80, 1, 23, 0, kLightGrey, kOnBlue, {}},
};

}  // namespace

const FRAME_LAYOUT* gFrameLayouts = kLayouts80x24;
uint16_t gFrameMargin = kDefaultMargin;
uint16_t gValueGap = kDefaultValueGap;
uint16_t gPromptWidth = kNarrowPromptWidth;

EFI_STATUS SetupScreenGeometry() {
  const EFI_STATUS status = SelectConsoleMode();
  gFrameMargin = kDefaultMargin;
  gValueGap = kDefaultValueGap;
  gPromptWidth = kNarrowPromptWidth;
  gFrameLayouts = kLayouts80x24;
  if (gTextColumns >= kWideColumns) {
    gPromptWidth = kWidePromptWidth;
    gFrameLayouts = kLayouts100x31;
  }
  return status;
}

uint16_t ControlValueOffset() { return static_cast<uint16_t>(gPromptWidth + gValueGap); }

const FRAME_LAYOUT* FindFrameLayout(uint32_t type) {
  for (UINTN i = 0; i < kFrameCount; ++i) {
    if (gFrameLayouts[i].frame_type == type) return &gFrameLayouts[i];
  }
  return nullptr;
}
