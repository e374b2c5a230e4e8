#include "frontend/tools/fan_window.h"

#include <array>
#include <cstring>
#include <iterator>
#include <vector>

#include "browser/engine/hii_string.h"
#include "browser/engine/protocol_event.h"
#include "browser/lib/pool.h"
#include "frontend/dialog_look.h"
#include "frontend/front_end_state.h"
#include "frontend/message_box.h"
#include "frontend/node_refresh.h"
#include "frontend/node_widgets.h"
#include "frontend/pages/qx_page.h"
#include "frontend/theme.h"
#include "frontend/tools/board_info.h"
#include "frontend/tools/fan_graph_scale.h"
#include "frontend/tools/fan_profile_chart.h"
#include "frontend/tools/fan_tables.h"
#include "frontend/tools/hot_key_tools.h"
#include "frontend/window_tree_reuse.h"
#include "gui/framework/application.h"
#include "gui/framework/redraw_manager.h"
#include "gui/framework/root_element.h"
#include "gui/framework/setup_value_text.h"
#include "gui/framework/tooltip.h"
#include "gui/framework/view.h"
#include "gui/framework/widget_attribute_keys.h"
#include "gui/widgets/button.h"
#include "gui/widgets/check_box.h"
#include "gui/widgets/fan_curve_container.h"
#include "gui/widgets/icon_button.h"
#include "gui/widgets/text_control_keys.h"
#include "uefi/smart_fan.h"

ITEM_NODE* gFanWindowRoot = nullptr;

namespace {

using namespace theme;

enum FanToken : uint16_t {
  kTokenExit = 188,
  kTokenTitle = 227,
  kTokenDescription = 228,
  kTokenStandard = 229,
  kTokenSilent = 230,
  kTokenTurbo = 231,
  kTokenFullSpeed = 232,
  kTokenManual = 233,
  kTokenUndo = 234,
  kTokenOptimizeAll = 236,
  kTokenApply = 237,
  kTokenFanOff = 238,
  kTokenCpuFan = 260,
  kTokenChassisFan = 261,
  kTokenHoverText = 515,
};

enum FanOwn : uint32_t {
  kShadeId = 40961,
  kFrameOnId = 40963,
  kFrameOffId = 40964,
  kFanColumnId = 40965,
  kFanListId = 40966,
  kFanRuleId = 40968,
  kColumnRuleId = 40970,
  kSwitchFrameId = 40971,
  kLowerPanelId = 40974,
  kProfileBarId = 40975,
  kSliderId = 40976,
  kButtonBarId = 40984,
  kTitleId = 40989,
  kDescriptionId = 40990,
};

enum FanView : uint32_t {
  kRootView = 43008,
  kShadeView = 43009,
  kPanelView = 43010,
  kFrameOnView = 43011,
  kFrameOffView = 43012,
  kFanColumnView = 43013,
  kFanListView = 43014,
  kOptimizeView = 43015,
  kFanRuleView = 43016,
  kFanButtonView = 43017,
  kColumnRuleView = 43018,
  kSwitchFrameView = 43019,
  kSwitchView = 43020,
  kGraphAreaView = 43021,
  kLowerPanelView = 43022,
  kProfileBarView = 43023,
  kSliderView = 43024,
  kProfileFirstView = 43025,  // to 43029
  kFanOffView = 43030,
  kFanOffLabelView = 43031,
  kButtonBarView = 43032,
  kUndoView = 43033,
  kApplyView = 43080,
  kExitView = 43082,
  kTitleView = 43083,
  kDescriptionView = 43084,
  kGraphView = 0xE000,
  kPointFirstView = 0xE001,  // to 0xE005
};

enum FanImage : uint16_t {
  kImageRule = 768,
  kImagePointNormal = 1027,
  kImagePointFocused = 1028,
  kImagePointHover = 1029,
  kImageFrameOn = 1031,
  kImageFrameOff = 1032,
  kImageSlider = 1033,
  kImageProfileNormal = 1034,
  kImageProfileFocused = 1035,
  kImageProfileHover = 1036,
  kImageSwitchFirst = 256,  // on and off for each of the switch's five image keys
  kImageFanOff = 273,       // off, off hovered, on, on hovered
};

// The profile buttons, left to right, and the mode each chooses.
constexpr uint32_t kProfileModes[] = {kFanModeStandard, kFanModeSilent, kFanModeTurbo,
                                      kFanModeFullSpeed, kFanModeManual};
constexpr uint32_t kProfileCount = std::size(kProfileModes);

// The fans the board has, in the order their buttons stand.
struct FAN_ROW {
  uint32_t fan_id;
  uint16_t name_token;
  uint32_t index;
};
constexpr FAN_ROW kFans[] = {{kFanIdCpu, kTokenCpuFan, 0}, {kFanIdChassis, kTokenChassisFan, 1}};
constexpr UINTN kFanRows = std::size(kFans);

// What a fan button and a graph carry: the name token and handler, then their fan.
struct FAN_ITEM_DATA {
  WINDOW_ITEM_DATA item;
  uint32_t fan_id;
  uint32_t index;
};

// A node made at run time, with its record and data in one block.
struct FAN_NODE_BLOCK {
  ITEM_NODE node;
  ITEM_RECORD record;
  FAN_ITEM_DATA data;
};

constexpr int32_t kValueNone = 0;
constexpr uint8_t kSwitchTableA = 1;
constexpr uint32_t kHoverEntered = 0;
constexpr uint32_t kHoverLeft = 1;
constexpr uint32_t kFanSelectFocusLost = 0;
constexpr uint32_t kFanSelectFocusTaken = 1;
constexpr uint32_t kAttrFanTable = 361;
constexpr uint32_t kAttrPlotX = 364;
constexpr uint32_t kAttrPlotY = 365;
constexpr uint32_t kAttrSwitchImageFirst = 549;  // the switch's ten image ids, role by role
constexpr int32_t kPlotOffset = 10;
constexpr uint32_t kFullDuty = 255;
// The button's tooltip stands below the pointer when there is room for it on the screen.
constexpr int32_t kTooltipRoomX = 115;
constexpr int32_t kTooltipRoomY = 57;
constexpr int32_t kTooltipDrop = 32;
constexpr int32_t kTooltipWidth = 115;
constexpr int32_t kTooltipHeight = 25;

#define ROW(callback, token, type, parent, own, view) \
  { callback, token, (token) != 0 ? kValueText : 0u, type, parent, own, view }

const WINDOW_CONTROL_ROW kFanRowsTable[] = {
    ROW(nullptr, 0, kWidgetPageContainer, 0, kFanWindowRootId, kRootView),
    ROW(nullptr, 0, kWidgetImage, kFanWindowRootId, kShadeId, kShadeView),
    ROW(nullptr, 0, kWidgetImage, kFanWindowRootId, kShadeId, kPanelView),
    ROW(nullptr, 0, kWidgetImage, kFanWindowRootId, kFrameOnId, kFrameOnView),
    ROW(nullptr, 0, kWidgetImage, kFanWindowRootId, kFrameOffId, kFrameOffView),
    ROW(nullptr, kTokenTitle, kWidgetLabel, kFanWindowRootId, kTitleId, kTitleView),
    ROW(nullptr, kTokenDescription, kWidgetLabel, kFanWindowRootId, kDescriptionId,
        kDescriptionView),
    ROW(nullptr, 0, kWidgetPageContainer, kFanWindowRootId, kFanColumnId, kFanColumnView),
    ROW(OptimizeAllFans, kTokenOptimizeAll, kWidgetButton, kFanColumnId, kFanOptimizeAllId,
        kOptimizeView),
    ROW(nullptr, 0, kWidgetSeparatorLine, kFanColumnId, kFanRuleId, kFanRuleView),
    ROW(nullptr, 0, kWidgetImage, kFanWindowRootId, kColumnRuleId, kColumnRuleView),
    ROW(nullptr, 0, kWidgetVerticalList, kFanColumnId, kFanListId, kFanListView),
    ROW(nullptr, 0, kWidgetPageContainer, kFanWindowRootId, kSwitchFrameId, kSwitchFrameView),
    {OnFanTypeSwitch, 0, kValueBoolean, kWidgetCheckBox, kSwitchFrameId, kFanTypeSwitchId,
     kSwitchView},
    ROW(nullptr, 0, kWidgetPageContainer, kFanWindowRootId, kFanGraphAreaId, kGraphAreaView),
    ROW(nullptr, 0, kWidgetPageContainer, kFanWindowRootId, kLowerPanelId, kLowerPanelView),
    ROW(nullptr, 0, kWidgetPageContainer, kLowerPanelId, kProfileBarId, kProfileBarView),
    ROW(nullptr, 0, kWidgetImage, kProfileBarId, kSliderId, kSliderView),
    ROW(SelectFanProfile, kTokenStandard, kWidgetButton, kProfileBarId, kFanProfileStandardId,
        kProfileFirstView),
    ROW(SelectFanProfile, kTokenSilent, kWidgetButton, kProfileBarId, kFanProfileStandardId + 1,
        kProfileFirstView + 1),
    ROW(SelectFanProfile, kTokenTurbo, kWidgetButton, kProfileBarId, kFanProfileStandardId + 2,
        kProfileFirstView + 2),
    ROW(SelectFanProfile, kTokenFullSpeed, kWidgetButton, kProfileBarId, kFanProfileStandardId + 3,
        kProfileFirstView + 3),
    ROW(SelectFanProfile, kTokenManual, kWidgetButton, kProfileBarId, kFanProfileStandardId + 4,
        kProfileFirstView + 4),
    ROW(OnFanOffToggle, 0, kWidgetIconButton, kProfileBarId, kFanOffToggleId, kFanOffView),
    ROW(nullptr, kTokenFanOff, kWidgetLabel, kProfileBarId, kFanOffLabelId, kFanOffLabelView),
    ROW(nullptr, 0, kWidgetPageContainer, kLowerPanelId, kButtonBarId, kButtonBarView),
    ROW(UndoFanCurve, kTokenUndo, kWidgetButton, kButtonBarId, kFanUndoId, kUndoView),
    ROW(ApplyFanSettings, kTokenApply, kWidgetButton, kButtonBarId, kFanApplyId, kApplyView),
    ROW(OnFanWindowExit, kTokenExit, kWidgetButton, kButtonBarId, kFanExitId, kExitView),
};
#undef ROW

// ---- The look ------------------------------------------------------------------------------

constexpr LAYOUT_ROW R(uint32_t view, uint32_t key, uint32_t value) {
  return LayoutRow(view, key, value);
}
constexpr LAYOUT_ROW RI(uint32_t view, uint32_t key, int32_t value) {
  return LayoutRow(view, key, static_cast<uint32_t>(value));
}
#define BOX(view, x, y, w, h) \
  RI(view, kAttrX, x), RI(view, kAttrY, y), RI(view, kAttrWidth, w), RI(view, kAttrHeight, h)
#define TEXT(view, size, colour)                                       \
  R(view, kAttrTextSize, size), R(view, kAttrForegroundColor, colour), \
      R(view, kAttrTextColorDisabled, kDisabledText)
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
      LayoutViewEnd(kProfileFirstView + (i))

// Geometry on the 1024 x 768 layout.
constexpr int32_t kPanelY = 94;
constexpr int32_t kPanelHeight = 610;
constexpr int32_t kTextX = 130;
constexpr int32_t kTextWidth = 764;
constexpr int32_t kColumnX = 133;
constexpr int32_t kColumnY = 239;
constexpr int32_t kColumnWidth = 128;
constexpr int32_t kColumnHeight = 332;
constexpr int32_t kFanButtonHeight = 29;
constexpr int32_t kGraphWidth = 515;
constexpr int32_t kGraphHeight = 266;
constexpr int32_t kPointSize = 21;
constexpr int32_t kProfileX = 0;
constexpr int32_t kProfileY = 11;
constexpr int32_t kProfileStep = 94;
constexpr int32_t kProfileWidth = 92;
constexpr int32_t kProfileHeight = 47;

const LAYOUT_ROW kFanLayout[] = {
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
    BUTTON(kFanButtonView, 0, 0, kColumnWidth, kFanButtonHeight, kTextBody),
    IMAGE(kColumnRuleView, 277, 230, 4, 390, kImageRule),
    // The curve table of the fan (the chassis fan's header can be driven two ways).
    CONTAINER(kSwitchFrameView, 331, 192, 496, 37),
    BOX(kSwitchView, 303, 8, 188, 25),
    R(kSwitchView, kAttrLabelStyle, 2),
    RI(kSwitchView, kAttrSwitchImageFirst + 0, kImageSwitchFirst + 0),
    RI(kSwitchView, kAttrSwitchImageFirst + 1, kImageSwitchFirst + 1),
    RI(kSwitchView, kAttrSwitchImageFirst + 2, kImageSwitchFirst + 2),
    RI(kSwitchView, kAttrSwitchImageFirst + 3, kImageSwitchFirst + 3),
    RI(kSwitchView, kAttrSwitchImageFirst + 4, kImageSwitchFirst + 4),
    RI(kSwitchView, kAttrSwitchImageFirst + 5, kImageSwitchFirst + 5),
    RI(kSwitchView, kAttrSwitchImageFirst + 6, kImageSwitchFirst + 6),
    RI(kSwitchView, kAttrSwitchImageFirst + 7, kImageSwitchFirst + 7),
    RI(kSwitchView, kAttrSwitchImageFirst + 8, kImageSwitchFirst + 8),
    RI(kSwitchView, kAttrSwitchImageFirst + 9, kImageSwitchFirst + 9),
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
    // The track runs from the first profile's middle to the last one's.
    IMAGE(kSliderView, kProfileWidth / 2, 27, 4 * kProfileStep, 15, kImageSlider),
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
std::vector<LAYOUT_ROW> GraphLayout(const FAN_CURVE& manual) {
  std::vector<LAYOUT_ROW> rows(std::begin(kFanLayout), std::end(kFanLayout) - 1);
  for (int j = 0; j < kFanCurvePoints; ++j) {
    const uint32_t view = kPointFirstView + j;
    const uint32_t percent = FanPwmToPercent(manual.duty[j]);
    const int32_t x = static_cast<int32_t>(manual.temperature[j]) * kFanGraphWidth / 100;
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

uint32_t FanRowCode(const WINDOW_CONTROL_ROW& row) {
  switch (row.own_id) {
    case kFanTypeSwitchId:
      return kCodeZFanSelector;
    default:
      if (row.callback != nullptr) return kCodeTokenButton;
      return row.token != 0 ? kCodeTokenLabel : 0;
  }
}

// ---- Window state --------------------------------------------------------------------------

std::vector<FAN_NODE_BLOCK*> gRunTimeNodes;
// The graphs' tables, in graph pixels, which their attributes point to.
FAN_TABLE gGraphTables[kFanRows] = {};
ITEM_NODE* gCurrentGraph = nullptr;

ITEM_NODE* Node(uint32_t own_id) { return FindNodeByOwnId(gFanWindowRoot, own_id); }
CWidget* WidgetOf(uint32_t own_id) {
  ITEM_NODE* node = Node(own_id);
  return node != nullptr ? node->widget : nullptr;
}
CFanCurveContainer* Graph(ITEM_NODE* node) {
  return node != nullptr ? static_cast<CFanCurveContainer*>(node->widget) : nullptr;
}
CFanCurveContainer* CurrentGraph() { return Graph(gCurrentGraph); }
const FAN_ITEM_DATA* FanData(const ITEM_NODE* node) {
  return node != nullptr ? static_cast<const FAN_ITEM_DATA*>(node->record->data) : nullptr;
}

FAN_NODE_BLOCK* NewFanNode(uint16_t token, uint32_t value_type, int32_t type_code, uint32_t code,
                           int32_t own_id, int32_t view_id) {
  auto* block = static_cast<FAN_NODE_BLOCK*>(AllocZeroedBuffer(sizeof(FAN_NODE_BLOCK)));
  if (block == nullptr) return nullptr;
  block->data.item.token = token;
  block->record.kind = kItemWindow;
  block->record.code = code;
  block->record.data = &block->data;
  block->node.record = &block->record;
  block->node.value_type = static_cast<int32_t>(value_type);
  block->node.type_code = type_code;
  block->node.own_id = own_id;
  block->node.view_id = view_id;
  block->node.update_level = kUpdateLayout;
  gRunTimeNodes.push_back(block);
  return block;
}

void FreeRunTimeNodes() {
  for (FAN_NODE_BLOCK* block : gRunTimeNodes) {
    FreeAttributeList(&block->node.attributes);
    FreeAndNull(&block->record.text);
    FreePoolBuffer(block);
  }
  gRunTimeNodes.clear();
}

// The widget's state and whether the pointer reaches it.
void SetEnabled(CWidget* widget, bool enabled) {
  if (widget == nullptr) return;
  widget->SetStateAndAppearance(enabled ? kWidgetNormal : kWidgetDisabled);
  widget->GetView()->SetHitTarget(enabled);
  widget->RegisterFocusable();
}

void SetShown(CWidget* widget, bool shown) {
  if (widget != nullptr) widget->GetView()->SetVisible(shown);
}

// A table with its manual curve raised to the fan's minimum, scaled for a graph.
FAN_TABLE GraphTableOf(const FAN_TABLE& active) {
  FAN_TABLE table = active;
  FAN_CURVE& manual = table.curves[kFanSlotManual];
  for (int i = 0; i < kFanCurvePoints; ++i) {
    manual.temperature[i] = std::max(manual.temperature[i], table.minimum_temperature);
    manual.duty[i] = std::max(manual.duty[i], table.minimum_duty);
  }
  manual.duty[kFanCurvePoints - 1] = kFullDuty;
  ScaleTableToGraph(&table);
  return table;
}

ITEM_NODE* GraphOfFan(uint32_t fan_id) {
  for (const FAN_ROW& fan : kFans) {
    if (fan.fan_id == fan_id) return FindFanGraph(fan.name_token);
  }
  return nullptr;
}

// ---- Helpers the handlers share ------------------------------------------------------------

void ShowGraphFrame(bool first) {
  SetShown(WidgetOf(kFrameOnId), first);
  SetShown(WidgetOf(kFrameOffId), !first);
}

void HideFanGraphs() {
  for (const FAN_ROW& fan : kFans) {
    if (CFanCurveContainer* graph = Graph(FindFanGraph(fan.name_token))) SetShown(graph, false);
  }
}

void ShowFanGraph(ITEM_NODE* node) {
  HideFanGraphs();
  gCurrentGraph = node;
  if (CFanCurveContainer* graph = Graph(node)) {
    SetShown(graph, true);
    graph->GetView()->BringToFront();
  }
}

void EnableUndoApply(bool disable) {
  SetEnabled(WidgetOf(kFanUndoId), !disable);
  SetEnabled(WidgetOf(kFanApplyId), !disable);
}

// Undo and Apply act only on a manual curve that was moved away from the applied one.
void UpdateUndoApply() {
  CFanCurveContainer* graph = CurrentGraph();
  const bool changed = graph != nullptr && graph->GetMode() == kFanModeManual && graph->IsMoved() &&
                       ArePointsChanged();
  EnableUndoApply(!changed);
}

void FocusProfileButton(uint32_t mode) {
  for (uint32_t i = 0; i < kProfileCount; ++i) {
    CWidget* button = WidgetOf(kFanProfileStandardId + i);
    if (button == nullptr) continue;
    if (kProfileModes[i] == mode) CApplication::GetInstance()->SetFocusView(button->GetView());
  }
}

void ShowModeSwitch(bool shown) {
  CWidget* frame = WidgetOf(kSwitchFrameId);
  SetShown(frame, shown);
}

// The type switch of the current graph: none for a fan that has one table; on for table A.
void ShowTypeSwitch() {
  CFanCurveContainer* graph = CurrentGraph();
  if (graph == nullptr || graph->GetCurveType() == kFanCurveNoTypeSwitch) {
    ShowModeSwitch(false);
    return;
  }
  ShowModeSwitch(true);
  const uint8_t value = graph->GetCurveType() == kFanCurveTwoSlopes ? kSwitchTableA : 0;
  if (CWidget* type_switch = WidgetOf(kFanTypeSwitchId)) type_switch->SetValue(&value, 1);
}

void UpdateFanOffToggle(bool supported, uint32_t mode) {
  CWidget* toggle = WidgetOf(kFanOffToggleId);
  CWidget* label = WidgetOf(kFanOffLabelId);
  SetShown(toggle, supported);
  SetShown(label, supported);
  if (!supported) return;
  SetEnabled(toggle, mode == kFanModeManual);
  SetEnabled(label, mode == kFanModeManual);
}

void ShowFanOffState() {
  CFanCurveContainer* graph = CurrentGraph();
  auto* toggle = static_cast<CIconButton*>(WidgetOf(kFanOffToggleId));
  if (graph == nullptr || toggle == nullptr) return;
  toggle->SetChecked(graph->GetFanOff());
  toggle->UpdateAppearance();
}

// Everything beside the fan list goes grey while a fan button has the focus.
void SetFanWindowFocusMode(bool disable) {
  ShowGraphFrame(!disable);
  CFanCurveContainer* graph = CurrentGraph();
  if (graph == nullptr) return;
  if (graph->GetMode() == kFanModeManual) {
    FAN_POINTS_LAYOUT* points = graph->GetPointsLayout();
    for (uint16_t i = 1; i + 1 < points->GetPointCount(); ++i) {
      CElement* element = points->GetPoint(i)->GetDelegate();
      if (element != nullptr) SetEnabled(static_cast<CWidget*>(element), !disable);
    }
  }
  SetEnabled(WidgetOf(kFanTypeSwitchId), !disable);
  for (uint32_t i = 0; i < kProfileCount; ++i) {
    SetEnabled(WidgetOf(kFanProfileStandardId + i), !disable);
  }
  if (disable) {
    EnableUndoApply(true);
  } else {
    UpdateUndoApply();
  }
  if (graph->GetTable().fan_off_supported != 0) {
    if (disable) {
      SetEnabled(WidgetOf(kFanOffToggleId), false);
      SetEnabled(WidgetOf(kFanOffLabelId), false);
    } else {
      UpdateFanOffToggle(true, graph->GetMode());
    }
  }
}

// The shown points as a curve in degrees and PWM units.
FAN_CURVE PointsAsCurve(const CFanCurveContainer& graph) {
  int32_t points[2 * kFanGraphPointCount];
  graph.GetPoints(points);
  FAN_CURVE curve;
  for (int i = 0; i < kFanCurvePoints; ++i) {
    curve.temperature[i] = static_cast<uint32_t>(points[i]);
    curve.duty[i] = static_cast<uint32_t>(points[kFanGraphPointCount + i]);
  }
  ScaleGraphToCurve(&curve);
  return curve;
}

void WriteFanSettings() {
  CFanCurveContainer* graph = CurrentGraph();
  if (graph == nullptr) return;
  const FAN_CURVE curve = PointsAsCurve(*graph);
  ApplyFanProfile(graph->GetFanId(), graph->GetMode(), &curve, graph->GetCurveType(),
                  graph->GetFanOff() ? 1 : 0);
  if (GraphOfFan(graph->GetFanId()) != nullptr) RedrawFanProfileChart();
}

uint32_t ProfileModeOf(const ITEM_RECORD* item) {
  ITEM_NODE* node = FindNodeByItem(item, gFanWindowRoot);
  if (node == nullptr) return kFanModeCount;
  const uint32_t index = static_cast<uint32_t>(node->own_id) - kFanProfileStandardId;
  return index < kProfileCount ? kProfileModes[index] : kFanModeCount;
}

// ---- Building ------------------------------------------------------------------------------

void BuildFanWindowTable() {
  const WINDOW_TABLE table = {kFanRowsTable, std::size(kFanRowsTable), kFanLayout};
  gFanWindowRoot = BuildWindowTree(table, {kCodeZFanRoot, true, FanRowCode});
  if (gFanWindowRoot == nullptr) return;
  // The type switch takes its handler with the value it asks for.
  if (ITEM_NODE* type_switch = Node(kFanTypeSwitchId)) {
    if (WINDOW_ITEM_DATA* data = WindowItemData(type_switch->record)) {
      data->activate = data->third;
      data->third = nullptr;
    }
  }
}

// Puts a pointer-valued attribute in front of the node's list, where the widget reads it.
void SetPointerAttribute(ITEM_NODE* node, uint32_t key, const void* pointer) {
  ATTRIBUTE_NODE* extra = nullptr;
  const auto address = reinterpret_cast<uint64_t>(pointer);
  if (!AppendAttributeNode(&extra, key, sizeof(address), &address)) return;
  extra->next = node->attributes;
  node->attributes = extra;
}

void BuildFanGraph(ITEM_NODE* area, const FAN_ROW& fan) {
  const FAN_TABLE* active = ActiveFanTable(fan.fan_id);
  if (active == nullptr) return;
  FAN_NODE_BLOCK* graph = NewFanNode(fan.name_token, kValueNone, kWidgetFanCurve, kCodeFanGraph,
                                     kFanGraphId, kGraphView);
  if (graph == nullptr) return;
  graph->data.item.third = OnFanCurveMoved;
  graph->data.fan_id = fan.fan_id;
  graph->data.index = fan.index;
  graph->node.callback_flag = 1;
  AppendChildNode(area, &graph->node);
  for (int j = 0; j < kFanCurvePoints; ++j) {
    FAN_NODE_BLOCK* point = NewFanNode(0, kValueNone, kWidgetButton, kCodeFixedText, kFanPointId,
                                       static_cast<int32_t>(kPointFirstView + j));
    if (point != nullptr) AppendChildNode(&graph->node, &point->node);
  }
  gGraphTables[fan.index] = GraphTableOf(*active);
  const std::vector<LAYOUT_ROW> layout = GraphLayout(active->curves[kFanSlotManual]);
  ApplyLayoutTable(&graph->node, layout.data());
  SetPointerAttribute(&graph->node, kAttrFanTable, &gGraphTables[fan.index]);
}

void BuildFanWindow() {
  BuildFanWindowTable();
  if (gFanWindowRoot == nullptr) return;
  const UINTN fans = std::min<UINTN>(gBoardInfoProviders.fan_count, kFanRows);
  ITEM_NODE* list = Node(kFanListId);
  ITEM_NODE* area = Node(kFanGraphAreaId);
  if (list == nullptr || area == nullptr) return;
  for (UINTN i = 0; i < fans; ++i) {
    FAN_NODE_BLOCK* button = NewFanNode(kFans[i].name_token, kValueText, kWidgetButton,
                                        kCodeFanButton, kFanButtonId, kFanButtonView);
    if (button == nullptr) return;
    button->data.item.third = OnFanSelect;
    button->data.fan_id = kFans[i].fan_id;
    button->data.index = kFans[i].index;
    button->node.callback_flag = 1;
    AppendChildNode(list, &button->node);
  }
  ApplyLayoutTable(Node(kFanColumnId), kFanLayout);
  for (UINTN i = 0; i < fans; ++i) BuildFanGraph(area, kFans[i]);
}

void DiscardFanWindow() {
  if (gFanWindowRoot == nullptr) return;
  CApplication* application = CApplication::GetInstance();
  application->ClearFocusLists();
  application->ResetPointerHover();
  gCurrentGraph = nullptr;
  DiscardWindowTree(&gFanWindowRoot);
  FreeRunTimeNodes();
}

ITEM_NODE* FirstFanButton() {
  ITEM_NODE* list = Node(kFanListId);
  return list != nullptr ? list->first_child : nullptr;
}

// Each graph takes the mode, fan-off state and type of its fan's active table.
void TakeActiveTables(bool reload) {
  for (const FAN_ROW& fan : kFans) {
    ITEM_NODE* node = FindFanGraph(fan.name_token);
    CFanCurveContainer* graph = Graph(node);
    const FAN_TABLE* active = ActiveFanTable(fan.fan_id);
    if (graph == nullptr || active == nullptr) continue;
    if (reload) {
      gGraphTables[fan.index] = GraphTableOf(*active);
      graph->SetTable(gGraphTables[fan.index]);
    }
    graph->SetMode(active->mode);
    graph->SetFanOff(active->fan_off_enabled != 0);
    if (reload) graph->RestorePoints();
  }
}

// A button's name stands on one line in its middle: its text is as wide as the name, and the
// text is centred in the button.
void FitButtonTexts(ITEM_NODE* root) {
  for (ITEM_NODE* node = root->first_child; node != nullptr; node = node->next) {
    FitButtonTexts(node);
    if (node->type_code != kWidgetButton || node->widget == nullptr || node->value_type == 0) {
      continue;
    }
    CView* text = static_cast<CButton*>(node->widget)->GetTextView();
    if (text == nullptr) continue;
    text->SetFitContent(false);
    text->SetFitHeight(false);
    text->SetFitWidth(true);
    RefreshNodeValue(node);
  }
}

void ShowFanWindow() {
  ShowNodeTree(gFanWindowRoot, nullptr);
  FitButtonTexts(gFanWindowRoot);
  ITEM_NODE* first = FirstFanButton();
  HideFanGraphs();
  ShowFanGraph(first != nullptr ? FindFanGraph(FanData(first)->item.token) : nullptr);
  TakeActiveTables(false);
  // A graph shows its points where the applied manual curve has them.
  for (const FAN_ROW& fan : kFans) {
    if (CFanCurveContainer* graph = Graph(FindFanGraph(fan.name_token))) graph->RestorePoints();
  }
  CFanCurveContainer* graph = CurrentGraph();
  SetFanWindowFocusMode(false);
  ShowFanOffState();
  if (graph != nullptr) {
    UpdateFanOffToggle(graph->GetTable().fan_off_supported != 0, graph->GetMode());
    FocusProfileButton(graph->GetMode());
  } else {
    UpdateFanOffToggle(false, kFanModeStandard);
    EnableUndoApply(true);
  }
  ShowTypeSwitch();
  ShowGraphFrame(true);
}

CTooltip* Tooltip() { return static_cast<CTooltip*>(CRootElement::GetInstance()->GetTooltip()); }

void ShowButtonTooltip() {
  CTooltip* tooltip = Tooltip();
  if (tooltip == nullptr) return;
  CView* view = tooltip->GetView();
  const CApplication* application = CApplication::GetInstance();
  const int32_t px = application->GetPointerX();
  const int32_t py = application->GetPointerY();
  const CView* screen = CRootElement::GetInstance()->GetScreenView();
  if (screen != nullptr && px + kTooltipRoomX <= screen->GetWidth() &&
      py + kTooltipRoomY <= screen->GetHeight()) {
    view->SetPosition(px, py + kTooltipDrop);
    view->SetWidth(kTooltipWidth);
    view->SetHeight(kTooltipHeight);
    view->SetVisible(true);
    const PoolPtr<CHAR16> text(GetHiiString(gEngineHiiHandle, kTokenHoverText, nullptr));
    tooltip->SetText(text.get());
  }
  view->BringToFront();
}

}  // namespace

// ---- The handlers --------------------------------------------------------------------------

ITEM_NODE* FindFanGraph(uint16_t name_token) {
  ITEM_NODE* area = Node(kFanGraphAreaId);
  for (ITEM_NODE* graph = area != nullptr ? area->first_child : nullptr; graph != nullptr;
       graph = graph->next) {
    if (FanData(graph)->item.token == name_token) return graph;
  }
  return nullptr;
}

ITEM_NODE* CurrentFanGraph() { return gCurrentGraph; }

bool ArePointsChanged() {
  CFanCurveContainer* graph = CurrentGraph();
  if (graph == nullptr) return false;
  FAN_CURVE applied = graph->GetTable().curves[kFanSlotManual];
  ScaleGraphToCurve(&applied);
  const FAN_CURVE shown = PointsAsCurve(*graph);
  return std::memcmp(&applied, &shown, sizeof(FAN_CURVE)) != 0;
}

EFI_STATUS OpenFanWindow(ITEM_RECORD* item, INTN event) {
  if (item != nullptr && event == kHoverEntered) {
    ShowButtonTooltip();
    return EFI_SUCCESS;
  }
  if (item != nullptr && event == kHoverLeft) {
    if (CTooltip* tooltip = Tooltip()) {
      tooltip->GetView()->SendToBack();
      tooltip->GetView()->Invalidate();
    }
    return EFI_SUCCESS;
  }
  if (CTooltip* tooltip = Tooltip()) tooltip->GetView()->SetVisible(false);
  DiscardFanWindow();
  LoadFanTables();
  BuildFanWindow();
  if (gFanWindowRoot != nullptr) ShowFanWindow();
  return EFI_SUCCESS;
}

void OnFanKey() {
  if (gCurrentTree == nullptr || gModalDialogOpen != 0) return;
  if (gCurrentTree != gMainPagesRoot && gCurrentTree != gQxPageRoot) return;
  OpenFanWindow(nullptr, 0);
}

EFI_STATUS OnFanSelect(ITEM_RECORD* item, INTN extra) {
  if (extra == static_cast<INTN>(kFanSelectFocusTaken)) {
    SetFanWindowFocusMode(true);
    return EFI_SUCCESS;
  }
  if (extra == static_cast<INTN>(kFanSelectFocusLost)) {
    SetFanWindowFocusMode(false);
    return EFI_SUCCESS;
  }
  ITEM_NODE* button = FindNodeByItem(item, gFanWindowRoot);
  if (button == nullptr) return EFI_SUCCESS;
  ITEM_NODE* graph = FindFanGraph(FanData(button)->item.token);
  if (graph == nullptr) return EFI_SUCCESS;
  ShowFanGraph(graph);
  SetFanWindowFocusMode(false);
  ShowFanOffState();
  UpdateFanOffToggle(CurrentGraph()->GetTable().fan_off_supported != 0, CurrentGraph()->GetMode());
  FocusProfileButton(CurrentGraph()->GetMode());
  ShowTypeSwitch();
  return EFI_SUCCESS;
}

EFI_STATUS SelectFanProfile(ITEM_RECORD* item, INTN) {
  CFanCurveContainer* graph = CurrentGraph();
  const uint32_t mode = ProfileModeOf(item);
  if (graph == nullptr || mode >= kFanModeCount) return EFI_SUCCESS;
  if (mode == kFanModeManual) {
    SelectFanTable(graph->GetFanId(), static_cast<uint8_t>(graph->GetCurveType()), 0);
    if (const FAN_TABLE* active = ActiveFanTable(graph->GetFanId())) {
      FAN_TABLE table = graph->GetTable();
      table.curves[kFanSlotManual] = GraphTableOf(*active).curves[kFanSlotManual];
      gGraphTables[FanData(gCurrentGraph)->index] = table;
      graph->SetTable(table);
    }
  }
  graph->SetMode(mode);
  if (mode == kFanModeManual) graph->RestorePoints();
  ShowFanOffState();
  UpdateFanOffToggle(graph->GetTable().fan_off_supported != 0, mode);
  UpdateUndoApply();
  WriteFanSettings();
  return EFI_SUCCESS;
}

EFI_STATUS OnFanTypeSwitch(ITEM_RECORD*, INTN requested) {
  CFanCurveContainer* graph = CurrentGraph();
  if (graph == nullptr || graph->GetCurveType() == kFanCurveNoTypeSwitch) return EFI_SUCCESS;
  const uint8_t table_a = requested != 0 ? kSwitchTableA : 0;
  if (CWidget* type_switch = WidgetOf(kFanTypeSwitchId)) type_switch->SetValue(&table_a, 1);
  const uint8_t use_b = table_a != 0 ? 0 : 1;
  SelectFanTable(graph->GetFanId(), use_b, 0);
  const FAN_TABLE* active = ActiveFanTable(graph->GetFanId());
  if (active == nullptr) return EFI_SUCCESS;
  const uint32_t mode = graph->GetMode();
  FAN_TABLE table = GraphTableOf(*active);
  table.curve_type = use_b;
  gGraphTables[FanData(gCurrentGraph)->index] = table;
  graph->SetTable(table);
  // Table A has no fan off.
  graph->SetFanOff(table_a == 0 && active->fan_off_enabled != 0);
  graph->SetMode(mode);
  graph->RestorePoints();
  ShowFanOffState();
  UpdateFanOffToggle(table.fan_off_supported != 0, mode);
  ApplyFanSettings(nullptr, 0);
  return EFI_SUCCESS;
}

EFI_STATUS OnFanOffToggle(ITEM_RECORD*, INTN) {
  CFanCurveContainer* graph = CurrentGraph();
  if (graph == nullptr || graph->GetMode() != kFanModeManual) return EFI_SUCCESS;
  graph->SetFanOff(!graph->GetFanOff());
  ShowFanOffState();
  graph->SetMoved(true);
  EnableUndoApply(false);
  graph->GetView()->Invalidate();
  return EFI_SUCCESS;
}

EFI_STATUS ApplyFanSettings(ITEM_RECORD*, INTN) {
  CFanCurveContainer* graph = CurrentGraph();
  if (graph == nullptr) return EFI_SUCCESS;
  if (graph->GetMode() == kFanModeManual) graph->SavePoints();
  gGraphTables[FanData(gCurrentGraph)->index] = graph->GetTable();
  WriteFanSettings();
  FocusProfileButton(graph->GetMode());
  EnableUndoApply(true);
  graph->GetView()->Invalidate();
  return EFI_SUCCESS;
}

EFI_STATUS UndoFanCurve(ITEM_RECORD*, INTN) {
  CFanCurveContainer* graph = CurrentGraph();
  if (graph == nullptr) return EFI_SUCCESS;
  if (graph->GetMode() == kFanModeManual) {
    // The fan-off state goes back with the points.
    graph->SetFanOff(graph->GetTable().fan_off_enabled != 0);
    graph->RestorePoints();
    ShowFanOffState();
  }
  FocusProfileButton(graph->GetMode());
  EnableUndoApply(true);
  graph->GetView()->Invalidate();
  return EFI_SUCCESS;
}

EFI_STATUS OptimizeAllFans(ITEM_RECORD*, INTN) {
  // A board driver that listens for the request tunes the fans and stores what it found.
  SignalProtocolEvent(kFanTuningRequestGuid);
  LoadFanTables();
  DrawFanProfileChart(FindNodeByOwnId(gQxPageRoot, kQxFanChart));
  ShowNodeTree(gFanWindowRoot, nullptr);
  TakeActiveTables(true);
  ShowFanGraph(gCurrentGraph);
  SetFanWindowFocusMode(false);
  ShowFanOffState();
  ShowTypeSwitch();
  if (CFanCurveContainer* graph = CurrentGraph()) {
    UpdateFanOffToggle(graph->GetTable().fan_off_supported != 0, graph->GetMode());
    FocusProfileButton(graph->GetMode());
  }
  return EFI_SUCCESS;
}

EFI_STATUS OnFanWindowExit(ITEM_RECORD*, INTN) {
  RefreshNodeValues(gReturnTree);
  ShowNodeTree(gReturnTree, gReturnFocus);
  return EFI_SUCCESS;
}

EFI_STATUS OnFanCurveMoved(ITEM_RECORD*, INTN) {
  UpdateUndoApply();
  return EFI_SUCCESS;
}
