// The look of the graphical setup, named once: every window's layout table takes its colours,
// sizes and spacings from here. Dark and calm: a near-black blue backdrop, slightly lighter panels
// with hairline edges, one accent for titles and focus, white values, grey hints, and an 8-pixel
// rhythm on the 1024 x 768 design layout.
#pragma once

#include <cstdint>

namespace theme {

// Colours, 0xAARRGGBB.
inline constexpr uint32_t kBackdrop = 0xFF0A1020;
inline constexpr uint32_t kPanel = 0xFF111A2C;
inline constexpr uint32_t kPanelRaised = 0xFF17233A;
inline constexpr uint32_t kHairline = 0xFF2A3B57;
inline constexpr uint32_t kAccent = 0xFF1CECFE;
inline constexpr uint32_t kAccentDim = 0xFF127F8C;
inline constexpr uint32_t kValue = 0xFFFFFFFF;
inline constexpr uint32_t kHint = 0xFF9FA0A0;
inline constexpr uint32_t kLabel = 0xFFD5DCE6;  // prompts: a shade below the values' white
inline constexpr uint32_t kDisabledText = 0xFF6E7683;
inline constexpr uint32_t kFocusRow = 0xFF1B3350;
inline constexpr uint32_t kHoverRow = 0xFF152840;
// A setup row under the pointer: a shade above the panel, well short of the focused row's fill.
inline constexpr uint32_t kRowHover = 0xFF162239;
inline constexpr uint32_t kWarning = 0xFFFFB347;
inline constexpr uint32_t kDimmer = 0xC0000000;  // behind a modal dialog
inline constexpr uint32_t kTransparent = 0x00000000;

// Spacing: everything sits on multiples of the rhythm.
inline constexpr int32_t kRhythm = 8;
inline constexpr int32_t kGap = kRhythm;
inline constexpr int32_t kPadding = 2 * kRhythm;

// Text sizes in pixels.
inline constexpr uint32_t kTextSmall = 13;
inline constexpr uint32_t kTextBody = 15;
inline constexpr uint32_t kTextTitle = 18;
inline constexpr uint32_t kTextHeading = 24;

// A setup row.
inline constexpr int32_t kRowHeight = 4 * kRhythm;

// The Advanced mode's page area and the rows of a setup page inside it. A row spans the page
// less its padding; the title takes the left part, the value the right, both a rhythm inside
// the row's highlight so that the focus box never touches the text.
namespace setup_page {
inline constexpr int32_t kAreaWidth = 837;
inline constexpr int32_t kAreaHeight = 466;
inline constexpr int32_t kPathHeight = 4 * kRhythm;         // the page's path above its rows
inline constexpr int32_t kBodyTop = kPathHeight + kRhythm;  // where the rows begin
inline constexpr int32_t kBodyHeight = kAreaHeight - kBodyTop;
inline constexpr int32_t kRowInset = 2 * kRhythm;
inline constexpr int32_t kRowWidth = kAreaWidth - 2 * kRowInset - kRhythm;  // room for the bar
inline constexpr int32_t kTitleX = kRhythm;
inline constexpr int32_t kTitleWidth = 49 * kRhythm;
inline constexpr int32_t kValueX = kTitleX + kTitleWidth + 2 * kRhythm;
inline constexpr int32_t kValueWidth = kRowWidth - kValueX - kRhythm;
inline constexpr int32_t kFieldHeight = kRowHeight - kRhythm / 2;
inline constexpr int32_t kFieldY = (kRowHeight - kFieldHeight) / 2;
inline constexpr int32_t kHeadingHeight = 4 * kRhythm;
inline constexpr int32_t kBackButtonWidth = 12 * kRhythm;
// A live board reading between a tuning control's title and its value; the title gives up room.
inline constexpr int32_t kReadingWidth = 9 * kRhythm;
inline constexpr int32_t kRowGap = kValueX - kTitleX - kTitleWidth;
constexpr int32_t TitleWidthBeside(int32_t readings) {
  return kTitleWidth - readings * (kReadingWidth + kRowGap);
}
}  // namespace setup_page

// The frame around the pages.
namespace frame {
inline constexpr int32_t kTopBarHeight = 75;
inline constexpr int32_t kTabHeight = 29;
inline constexpr int32_t kTabWidth = 13 * kRhythm;
inline constexpr int32_t kMonitorRowHeight = 3 * kRhythm;
inline constexpr uint32_t kTabText = kHint;
}  // namespace frame

// Buttons: white text and frame at rest; focus and hover fill the box with the translucent
// accent; a disabled button is grey but readable. The nearly transparent fill (alpha 0, value 1)
// keeps the box drawn without covering what lies behind it.
namespace button {
inline constexpr uint32_t kText = kValue;
inline constexpr uint32_t kTextFocused = kValue;
inline constexpr uint32_t kTextHover = kAccent;
inline constexpr uint32_t kTextHoverFocused = kValue;
inline constexpr uint32_t kTextDisabled = 0xFF727271;
inline constexpr uint32_t kFrame = kValue;
inline constexpr uint32_t kFrameLit = 0xCC1CECFE;  // focused, hovered, or both
inline constexpr uint32_t kFrameDisabled = kTextDisabled;
inline constexpr uint32_t kFillClear = 0x00000001;
inline constexpr uint32_t kFillLit = kFrameLit;
inline constexpr int32_t kWidth = 130;
inline constexpr int32_t kHeight = 35;
inline constexpr uint32_t kTextSize = 14;
}  // namespace button

// Edit boxes: white digits in a white frame; the accent marks the field being edited.
namespace edit_box {
inline constexpr uint32_t kText = kValue;
inline constexpr uint32_t kTextFocused = kAccent;
inline constexpr uint32_t kTextDisabled = 0xFF727271;
inline constexpr uint32_t kFrame = kValue;
inline constexpr uint32_t kFrameLit = 0xCC1CECFE;
inline constexpr uint32_t kFrameDisabled = kTextDisabled;
inline constexpr uint32_t kTextSize = 18;
inline constexpr int32_t kPaddingX = 5;  // the text's inset from the frame
inline constexpr int32_t kPaddingY = 10;
}  // namespace edit_box

// The shared dialog panel and the full-screen roots: the roots reach below the 768-pixel screen,
// as the backdrop does.
namespace dialog {
inline constexpr uint32_t kPanel = 0xFF2B2C2D;
inline constexpr uint32_t kTitleText = kValue;
inline constexpr uint32_t kTitleSize = 18;
inline constexpr uint32_t kHelpSize = 14;
inline constexpr int32_t kRootHeight = 786;
}  // namespace dialog

// The QX System Tuning profiles' own colours, by profile index: the name button takes its
// profile's colour.
namespace tuning_profile {
inline constexpr uint32_t kPowerSaving = 0xFF6CE55A;
inline constexpr uint32_t kNormal = 0xFFFFFFFF;
inline constexpr uint32_t kOptimal = 0xFFFF0037;
inline constexpr uint32_t kCustomized = 0xFF1CECFE;
inline constexpr uint32_t kColours[] = {kPowerSaving, kNormal, kOptimal, kCustomized};
}  // namespace tuning_profile

// The black page behind the boot menu and while the setup pages are built.
namespace backdrop {
inline constexpr uint32_t kColour = 0xFF000000;
inline constexpr int32_t kHeight = dialog::kRootHeight;
}  // namespace backdrop

}  // namespace theme
