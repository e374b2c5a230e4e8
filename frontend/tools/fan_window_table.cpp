/*
 * Describes the fan window as static data and derives from it the few parts that depend on a fan.
 * The control rows build the tree by naming a parent's own id, and each row names the view whose
 * look stands in the layout rows. Table() hands both arrays out together, and RowCode() works out
 * a row's item code from its id, callback and token. GraphLayout() copies the shared layout and
 * appends one view per curve point, placed from a manual curve. The layout arrays carry no length,
 * so their end markers must stay last.
 */
#include "frontend/tools/fan_window_table.h"

#include "frontend/dialog_look.h"
#include "frontend/string_tokens.h"
#include "frontend/theme.h"
#include "frontend/tools/fan_tables.h"
#include "gui/framework/setup_value_text.h"
#include "gui/framework/widget.h"
#include "gui/framework/widget_attribute_keys.h"
#include "gui/widgets/check_box.h"
#include "gui/widgets/fan_curve_container.h"
#include "gui/widgets/text_control_keys.h"

namespace fan_window {

namespace {

using namespace theme;

// Half of kPointSize, rounded down (21 / 2 = 10). GraphLayout places a point's top left corner at
// the unshifted curve position, so insetting the plot by 10 both ways puts the curve under the
// point's middle pixel. Change the two constants together.
constexpr int32_t kPlotOffset = 10;

// The value type follows from the token: text when there is one, 0 for containers, pictures and
// other rows without a string. A row that needs another type has to be written out in full, as the
// switch is.
#define ROW(callback, token, type, parent, own, view) \
  { callback, token, (token) != 0 ? kValueText : 0u, type, parent, own, view }

// A parent's row stands before the rows that name it, and only the root has parent 0. The shade
// and the panel share kShadeId, so that id doesn't tell them apart; their views do. The five
// profile buttons take consecutive ids and views in the order of kProfileModes, so reordering one
// means reordering the other. Fan buttons, graphs and points have no row here, as they are made at
// run time.
const WINDOW_CONTROL_ROW kRows[] = {
    ROW(nullptr, 0, kWidgetPageContainer, 0, kFanWindowRootId, kRootView),
    ROW(nullptr, 0, kWidgetImage, kFanWindowRootId, kShadeId, kShadeView),
    ROW(nullptr, 0, kWidgetImage, kFanWindowRootId, kShadeId, kPanelView),
    ROW(nullptr, 0, kWidgetImage, kFanWindowRootId, kFrameOnId, kFrameOnView),
    ROW(nullptr, 0, kWidgetImage, kFanWindowRootId, kFrameOffId, kFrameOffView),
    ROW(nullptr, kStrFanWindowTitle, kWidgetLabel, kFanWindowRootId, kTitleId, kTitleView),
    ROW(nullptr, kStrFanWindowHelp, kWidgetLabel, kFanWindowRootId, kDescriptionId,
        kDescriptionView),
    ROW(nullptr, 0, kWidgetPageContainer, kFanWindowRootId, kFanColumnId, kFanColumnView),
    ROW(OptimizeAllFans, kStrFanOptimizeAll, kWidgetButton, kFanColumnId, kFanOptimizeAllId,
        kOptimizeView),
    ROW(nullptr, 0, kWidgetSeparatorLine, kFanColumnId, kFanRuleId, kFanRuleView),
    ROW(nullptr, kStrFansTuned, kWidgetLabel, kFanColumnId, kFanTunedNoteId, kTunedView),
    ROW(nullptr, 0, kWidgetImage, kFanWindowRootId, kColumnRuleId, kColumnRuleView),
    ROW(nullptr, 0, kWidgetVerticalList, kFanColumnId, kFanListId, kFanListView),
    ROW(nullptr, 0, kWidgetPageContainer, kFanWindowRootId, kSwitchFrameId, kSwitchFrameView),
    // Its handler, OnFanTypeSwitch, is in the switch's record.
    {nullptr, 0, kValueBoolean, kWidgetCheckBox, kSwitchFrameId, kFanTypeSwitchId, kSwitchView},
    ROW(nullptr, 0, kWidgetPageContainer, kFanWindowRootId, kFanGraphAreaId, kGraphAreaView),
    ROW(nullptr, 0, kWidgetPageContainer, kFanWindowRootId, kLowerPanelId, kLowerPanelView),
    ROW(nullptr, 0, kWidgetPageContainer, kLowerPanelId, kProfileBarId, kProfileBarView),
    ROW(nullptr, 0, kWidgetImage, kProfileBarId, kSliderId, kSliderView),
    ROW(SelectFanProfile, kStrFanStandard, kWidgetButton, kProfileBarId, kFanProfileStandardId,
        kProfileFirstView),
    ROW(SelectFanProfile, kStrFanSilent, kWidgetButton, kProfileBarId, kFanProfileStandardId + 1,
        kProfileFirstView + 1),
    ROW(SelectFanProfile, kStrFanTurbo, kWidgetButton, kProfileBarId, kFanProfileStandardId + 2,
        kProfileFirstView + 2),
    ROW(SelectFanProfile, kStrFanFullSpeed, kWidgetButton, kProfileBarId, kFanProfileStandardId + 3,
        kProfileFirstView + 3),
    ROW(SelectFanProfile, kStrFanManual, kWidgetButton, kProfileBarId, kFanProfileStandardId + 4,
        kProfileFirstView + 4),
    ROW(OnFanOffToggle, 0, kWidgetIconButton, kProfileBarId, kFanOffToggleId, kFanOffView),
    ROW(nullptr, kStrFanOff, kWidgetLabel, kProfileBarId, kFanOffLabelId, kFanOffLabelView),
    ROW(nullptr, 0, kWidgetPageContainer, kLowerPanelId, kButtonBarId, kButtonBarView),
    ROW(UndoFanCurve, kStrFanUndo, kWidgetButton, kButtonBarId, kFanUndoId, kUndoView),
    ROW(ApplyFanSettings, kStrFanApply, kWidgetButton, kButtonBarId, kFanApplyId, kApplyView),
    ROW(OnFanWindowExit, kStrExitEscButton, kWidgetButton, kButtonBarId, kFanExitId, kExitView),
};
#undef ROW

// ---- The look ------------------------------------------------------------------------------

constexpr LAYOUT_ROW R(uint32_t view, uint32_t key, uint32_t value) {
  return LayoutRow(view, key, value);
}
// Takes the signed geometry constants into the unsigned value of a layout row. A negative
// coordinate would be stored as its two's complement bit pattern.
constexpr LAYOUT_ROW RI(uint32_t view, uint32_t key, int32_t value) {
  return LayoutRow(view, key, static_cast<uint32_t>(value));
}
// Leaves the view open, so more attributes can follow; whoever uses it must finish with
// LayoutViewEnd for the same view.
#define BOX(view, x, y, w, h) \
  RI(view, kAttrX, x), RI(view, kAttrY, y), RI(view, kAttrWidth, w), RI(view, kAttrHeight, h)
// Also leaves the view open. The disabled colour is fixed here, while focus and hover colours are
// added by the views that need them, as PROFILE does.
#define TEXT(view, size, colour)                                       \
  R(view, kAttrTextSize, size), R(view, kAttrForegroundColor, colour), \
      R(view, kAttrTextColorDisabled, kDisabledText)
// Closes the view itself, so nothing can be added to it afterwards. A picture that needs more
// attributes has to start from BOX, as the fan-off toggle does.
#define IMAGE(view, x, y, w, h, id) \
  BOX(view, x, y, w, h), R(view, kAttrImageIdNormal, id), LayoutViewEnd(view)
#define CONTAINER(view, x, y, w, h) BOX(view, x, y, w, h), LayoutViewEnd(view)
// A push button in the look of the dialogs: white text in a hairline box that fills with the
// accent when focused.
#define BUTTON_LOOK(view)                                                                   \
  R(view, kAttrForegroundColor, kValue), R(view, kAttrTextColorFocused, kBackdrop),         \
      R(view, kAttrTextColorHover, kValue), R(view, kAttrTextColorHoverFocused, kBackdrop), \
      R(view, kAttrTextColorDisabled, button::kTextDisabled),                               \
      R(view, uint32_t{kAttrBorderColorFirst} + kRoleNormal, kHairline),                    \
      R(view, uint32_t{kAttrBorderColorFirst} + kRoleFocused, kAccent),                     \
      R(view, uint32_t{kAttrBorderColorFirst} + kRoleDisabled, kHairline),                  \
      R(view, uint32_t{kAttrBorderColorFirst} + kRoleHover, kAccentDim),                    \
      R(view, uint32_t{kAttrBorderColorFirst} + kRoleHoverFocused, kAccent),                \
      R(view, uint32_t{kAttrFillColorFirst} + kRoleNormal, kPanelRaised),                   \
      R(view, uint32_t{kAttrFillColorFirst} + kRoleFocused, kAccent),                       \
      R(view, uint32_t{kAttrFillColorFirst} + kRoleDisabled, kPanel),                       \
      R(view, uint32_t{kAttrFillColorFirst} + kRoleHover, kHoverRow),                       \
      R(view, uint32_t{kAttrFillColorFirst} + kRoleHoverFocused, kAccent),                  \
      R(view, kAttrDrawFrame, 1), R(view, kAttrDrawFill, 1), R(view, kAttrAlignment, 1),    \
      R(view, kAttrVerticalAlignment, 1)
// Closes the view after the text size. The fan buttons use BUTTON_LOOK directly instead, because
// they add the focus path colour before their end marker.
#define BUTTON(view, x, y, w, h, size) \
  BOX(view, x, y, w, h), BUTTON_LOOK(view), R(view, kAttrTextSize, size), LayoutViewEnd(view)
// A profile button: its picture per state, the name centred in it.
#define PROFILE(i)                                                                     \
  BOX(kProfileFirstView + (i), kProfileX + (i)*kProfileStep, kProfileY, kProfileWidth, \
      kProfileHeight),                                                                 \
      TEXT(kProfileFirstView + (i), kTextSmall, kValue),                               \
      R(kProfileFirstView + (i), kAttrTextColorFocused, kAccent),                      \
      R(kProfileFirstView + (i), kAttrTextColorHover, kAccent),                        \
      R(kProfileFirstView + (i), kAttrTextColorHoverFocused, kAccent),                 \
      R(kProfileFirstView + (i), kAttrImageIdNormal, kImageProfileNormal),             \
      R(kProfileFirstView + (i), kAttrImageIdFocused, kImageProfileFocused),           \
      R(kProfileFirstView + (i), kAttrImageIdHover, kImageProfileHover),               \
      R(kProfileFirstView + (i), kAttrImageIdHoverFocused, kImageProfileFocused),      \
      R(kProfileFirstView + (i), kAttrDrawFrame, 0),                                   \
      R(kProfileFirstView + (i), kAttrAlignment, 1),                                   \
      R(kProfileFirstView + (i), kAttrVerticalAlignment, 1),                           \
      R(kProfileFirstView + (i), kAttrStepsSideways, 1), LayoutViewEnd(kProfileFirstView + (i))

// Geometry on the 1024 x 768 layout.
constexpr int32_t kPanelY = 94;
// The panel covers y 94 to 704. The lower panel, at 540 and 160 high, ends at 700 and so stays
// just inside it.
constexpr int32_t kPanelHeight = 610;
// With the width of 764 the text ends at 894, which leaves the same 130 margin on both sides of
// the 1024 wide screen.
constexpr int32_t kTextX = 130;
constexpr int32_t kTextWidth = 764;
constexpr int32_t kColumnX = 133;
constexpr int32_t kColumnY = 239;
constexpr int32_t kColumnWidth = 128;
// Shared by what stands in the column: the rule ends at 45, and the fan list gets the remaining
// 332 - 45 = 287, room for nine buttons of 29.
constexpr int32_t kColumnHeight = 332;
constexpr int32_t kFanButtonHeight = 29;
// Follows the number of fans: two rows give 45 + 2 * 29 = 103, plus the gap. The list's box
// reaches to the column's bottom and so overlaps the note's; only this offset keeps the note below
// the buttons. Each further fan also takes 29 from the note's height, which is kColumnHeight -
// kTunedY and must stay positive.
constexpr int32_t kTunedY = 45 + static_cast<int32_t>(kFanRows) * kFanButtonHeight + 2 * kRhythm;
// From x 320 the graph ends at 835, and with its height of 266 from y 244 it ends at 510, both
// within the frame picture, which ends at 850 and 522.
constexpr int32_t kGraphWidth = 515;
constexpr int32_t kGraphHeight = 266;
constexpr int32_t kPointSize = 21;
constexpr int32_t kProfileX = 0;
constexpr int32_t kProfileY = 11;
// The width of 92 plus a gap of 2. The fifth button starts at 376 and ends at 468, just short of
// the fan-off toggle at 476. The slider track uses the step too: it runs from 46 to 46 + 4 * 94 =
// 422, the middle of the fifth button.
constexpr int32_t kProfileStep = 94;
constexpr int32_t kProfileWidth = 92;
constexpr int32_t kProfileHeight = 47;

}  // namespace

// Positions are relative to the parent named in kRows: the profile bar at 4, 4 lies inside the
// lower panel at 285, 540. The views of the fan buttons and graphs are here although no row uses
// them, since nodes made at run time need their look. The header's extern declaration gives this
// const array external linkage. LayoutTableEnd must remain the last row, because GraphLayout drops
// exactly one row from the end.
const LAYOUT_ROW kLayout[] = {
    CONTAINER(kRootView, 0, 0, 1024, dialog::kRootHeight),
    // The page below shows through, darkened; the window's panel spans the screen.
    BOX(kShadeView, 0, 0, 1024, dialog::kRootHeight),
    R(kShadeView, kAttrBackgroundColor, kDimmer),
    LayoutViewEnd(kShadeView),
    BOX(kPanelView, 0, kPanelY, 1024, kPanelHeight),
    R(kPanelView, kAttrBackgroundColor, kPanel),
    LayoutViewEnd(kPanelView),
    IMAGE(kFrameOnView, 304, 233, 546, 289, kImageFrameOn),
    IMAGE(kFrameOffView, 304, 233, 546, 289, kImageFrameOff),
    BOX(kTitleView, kTextX, 104, kTextWidth, 4 * kRhythm),
    TEXT(kTitleView, kTextHeading, kAccent),
    LayoutViewEnd(kTitleView),
    // The description wraps onto as many lines as a language needs.
    BOX(kDescriptionView, kTextX, 140, kTextWidth, 6 * kRhythm),
    TEXT(kDescriptionView, kTextBody, kHint),
    R(kDescriptionView, kAttrFitContent, 1),
    R(kDescriptionView, kAttrVerticalAlignment, 0),
    LayoutViewEnd(kDescriptionView),
    // The fans, each a button, under "Optimize All".
    CONTAINER(kFanColumnView, kColumnX, kColumnY, kColumnWidth, kColumnHeight),
    BUTTON(kOptimizeView, 0, 0, kColumnWidth, 30, kTextBody),
    BOX(kFanRuleView, 0, 35, kColumnWidth, 10),
    R(kFanRuleView, kAttrForegroundColor, kHairline),
    LayoutViewEnd(kFanRuleView),
    CONTAINER(kFanListView, 0, 45, kColumnWidth, kColumnHeight - 45),
    // The fan whose curve is shown keeps its name in the accent.
    BOX(kFanButtonView, 0, 0, kColumnWidth, kFanButtonHeight),
    BUTTON_LOOK(kFanButtonView),
    R(kFanButtonView, kAttrTextSize, kTextBody),
    R(kFanButtonView, kAttrFocusPathTextColor, kAccent),
    LayoutViewEnd(kFanButtonView),
    // Below the fans, once "Optimize All" has run.
    BOX(kTunedView, 0, kTunedY, kColumnWidth, kColumnHeight - kTunedY),
    TEXT(kTunedView, kTextSmall, kAccent),
    R(kTunedView, kAttrFitContent, 1),
    R(kTunedView, kAttrVerticalAlignment, 0),
    LayoutViewEnd(kTunedView),
    IMAGE(kColumnRuleView, 277, 230, 4, 390, kImageRule),
    // The curve table of the fan (the chassis fan's header can be driven two ways).
    CONTAINER(kSwitchFrameView, 331, 192, 496, 37),
    BOX(kSwitchView, 303, 8, 188, 25),
    R(kSwitchView, kAttrLabelStyle, 2),
    RI(kSwitchView, kAttrSwitchImageIdFirst + 0, kImageSwitchFirst + 0),
    RI(kSwitchView, kAttrSwitchImageIdFirst + 1, kImageSwitchFirst + 1),
    RI(kSwitchView, kAttrSwitchImageIdFirst + 2, kImageSwitchFirst + 2),
    RI(kSwitchView, kAttrSwitchImageIdFirst + 3, kImageSwitchFirst + 3),
    RI(kSwitchView, kAttrSwitchImageIdFirst + 4, kImageSwitchFirst + 4),
    RI(kSwitchView, kAttrSwitchImageIdFirst + 5, kImageSwitchFirst + 5),
    RI(kSwitchView, kAttrSwitchImageIdFirst + 6, kImageSwitchFirst + 6),
    RI(kSwitchView, kAttrSwitchImageIdFirst + 7, kImageSwitchFirst + 7),
    RI(kSwitchView, kAttrSwitchImageIdFirst + 8, kImageSwitchFirst + 8),
    RI(kSwitchView, kAttrSwitchImageIdFirst + 9, kImageSwitchFirst + 9),
    LayoutViewEnd(kSwitchView),
    CONTAINER(kGraphAreaView, 320, 244, kGraphWidth, kGraphHeight),
    BOX(kGraphView, 0, 0, kGraphWidth, kGraphHeight),
    RI(kGraphView, kAttrPlotX, kPlotOffset),
    RI(kGraphView, kAttrPlotY, kPlotOffset),
    R(kGraphView, kAttrDrawFrame, 0),
    R(kGraphView, kAttrDrawFill, 0),
    LayoutViewEnd(kGraphView),
    // The profiles and the fan-off toggle, then Undo, Apply and Exit.
    CONTAINER(kLowerPanelView, 285, 540, 739, 160),
    CONTAINER(kProfileBarView, 4, 4, 700, 85),
    // The track runs under the profiles, from the first one's middle to the last one's.
    IMAGE(kSliderView, kProfileWidth / 2, kProfileY + kProfileHeight + 2, 4 * kProfileStep, 15,
          kImageSlider),
    PROFILE(0),
    PROFILE(1),
    PROFILE(2),
    PROFILE(3),
    PROFILE(4),
    BOX(kFanOffView, 476, 26, 18, 18),
    R(kFanOffView, kAttrImageIdNormal, kImageFanOff),
    R(kFanOffView, kAttrImageIdFocused, kImageFanOff + 1),
    R(kFanOffView, kAttrImageIdHover, kImageFanOff + 2),
    R(kFanOffView, kAttrImageIdHoverFocused, kImageFanOff + 3),
    LayoutViewEnd(kFanOffView),
    BOX(kFanOffLabelView, 502, 24, 190, 3 * kRhythm),
    TEXT(kFanOffLabelView, kTextBody, kValue),
    LayoutViewEnd(kFanOffLabelView),
    CONTAINER(kButtonBarView, 4, 85, 711, 64),
    BUTTON(kUndoView, 0, 19, 130, 35, kTextBody),
    BUTTON(kApplyView, 338, 19, 130, 35, kTextBody),
    BUTTON(kExitView, 476, 19, 130, 35, kTextBody),
    LayoutTableEnd(),
};

// The points of a graph stand where the fan's manual curve has them; the graph's own rows
// follow them.
constexpr size_t kLayoutRows = std::size(kLayout);

// Every graph uses the same point view ids, so two fans with different curves need a table each.
// The vector owns the rows: a pointer into it is valid only while the vector lives and isn't
// resized.
std::vector<LAYOUT_ROW> GraphLayout(const FAN_CURVE& manual) {
  // Leaves out the end marker, which would otherwise cut the table off before the point rows.
  std::vector<LAYOUT_ROW> rows(kLayout, kLayout + kLayoutRows - 1);
  for (int j = 0; j < kFanCurvePoints; ++j) {
    const uint32_t view = kPointFirstView + j;
    // The curve holds duty in PWM units, while the graph's vertical scale is in percent.
    const uint32_t percent = FanPwmToPercent(manual.duty[j]);
    // Multiplies before dividing, since integer division first would turn every temperature below
    // 100 into 0. 0 degrees lands on the left edge, 50 halfway and 100 at the full width.
    const int32_t x = static_cast<int32_t>(manual.temperature[j]) * kFanGraphWidth / 100;
    // Screen y grows downwards, so the height is turned round: 0 percent gives kFanGraphHeight,
    // the bottom, and 100 percent gives 0, the top.
    const int32_t y = kFanGraphHeight - static_cast<int32_t>(percent) * kFanGraphHeight / 100;
    for (const LAYOUT_ROW& row :
         {BOX(view, x, y, kPointSize, kPointSize), R(view, kAttrImageIdNormal, kImagePointNormal),
          R(view, kAttrImageIdFocused, kImagePointFocused),
          R(view, kAttrImageIdHover, kImagePointHover),
          R(view, kAttrImageIdHoverFocused, kImagePointFocused), R(view, kAttrDrawFrame, 0),
          R(view, kAttrDrawFill, 0), LayoutViewEnd(view)}) {
      rows.push_back(row);
    }
  }
  // Puts back the end marker left out of the copy, now behind the last point.
  rows.push_back(LayoutTableEnd());
  return rows;
}
#undef BOX
#undef TEXT
#undef IMAGE
#undef CONTAINER
#undef BUTTON_LOOK
#undef BUTTON
#undef PROFILE

uint32_t RowCode(const WINDOW_CONTROL_ROW& row) {
  // The switch is picked out by id because its row has neither callback nor token and would
  // otherwise end up with code 0.
  switch (row.own_id) {
    case kFanTypeSwitchId:
      return kCodeZFanSelector;
    default:
      // Tested before the token, so the fan-off toggle, which has a handler but no text, still
      // counts as a button. A title with text and no handler falls through to the label code, and
      // containers and pictures get 0.
      if (row.callback != nullptr) return kCodeTokenButton;
      return row.token != 0 ? kCodeTokenLabel : 0;
  }
}

// Only points at the static arrays, so nothing has to be freed. The rows go with their count, the
// layout without one. The points have no look in this table; that comes from GraphLayout.
WINDOW_TABLE Table() { return {kRows, std::size(kRows), kLayout}; }

}  // namespace fan_window
