#include "frontend/pages/qx_page.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <span>
#include <string>

#include "browser/engine/hii_string.h"
#include "browser/lib/pool.h"
#include "frontend/boot_priority_order.h"
#include "frontend/clock_widget.h"
#include "frontend/exit_actions.h"
#include "frontend/front_end_start.h"
#include "frontend/front_end_state.h"
#include "frontend/hii_format.h"
#include "frontend/node_refresh.h"
#include "frontend/node_widgets.h"
#include "frontend/pages/advanced_mode.h"
#include "frontend/pages/boot_menu_popup.h"
#include "frontend/pages/boot_priority_list.h"
#include "frontend/pages/faq_box.h"
#include "frontend/pages/hover_texts.h"
#include "frontend/run_time_nodes.h"
#include "frontend/service/setup_service.h"
#include "frontend/string_tokens.h"
#include "frontend/theme.h"
#include "frontend/tools/board_info.h"
#include "frontend/tools/date_time_dialog.h"
#include "frontend/tools/fan_profile_chart.h"
#include "frontend/tools/fan_tables.h"
#include "frontend/tools/fan_window.h"
#include "frontend/window_stack.h"
#include "gui/framework/setup_value_text.h"
#include "gui/framework/view.h"
#include "gui/framework/widget_attribute_keys.h"
#include "gui/widgets/animated_image.h"
#include "gui/widgets/cross_fade_image.h"
#include "gui/widgets/drag_list_container.h"
#include "gui/widgets/flow_container.h"
#include "gui/widgets/line_graph.h"
#include "gui/widgets/list_box.h"
#include "gui/widgets/option_list.h"
#include "gui/widgets/text_control_keys.h"
#include "uefi/board_contract.h"
#include "uefi/board_info.h"

ITEM_NODE* gQxPageRoot = nullptr;

namespace {

using namespace theme;

constexpr uint16_t kTokenStep = 2;  // the slot and port lines take every second token

enum QxOwn : uint32_t {
  kBody = 45057,
  kBackground = 45058,
  kOverlay = 45059,
  kBrandImage = 45060,
  kTitleImage = 45061,
  kLowerCorner = 45062,
  kUpperCorner = 45063,
  kTopBarStrip = 45068,
  kTopBar = 45064,
  kClockFrame = 45065,
  kClock = kQxClock,
  kLanguageRow = 45069,
  kLanguageButton = 45074,
  kInfoStrip = 45080,
  kInfoColumn = 45081,
  kInfoTitle = 45082,
  kIdentity = 45083,
  kCpuName = 45084,
  kSpeed = 45085,
  kMemory = 45086,
  kTemperatureColumn = 45087,
  kTemperatureTitle = 45088,
  kTemperatureGraph = 45089,
  kTemperatureValue = 45090,
  kVoltageColumn = 45091,
  kVoltageTitle = 45093,
  kVoltageValue = 45094,
  kBoardTitle = 45095,
  kBoardValue = 45096,
  kMemoryStrip = 45097,
  kDramColumn = 45098,
  kDramTitle = 45099,
  kDimmFirst = 45100,
  kMprfRow = 45109,
  kMprfLabel = 45110,
  kMprfSelector = kQxMprfSelector,
  kMprfText = 45112,
  kStorageTechnology = kQxStorageTechnology,
  kSataColumn = 45113,
  kPortList = 45114,
  kSataTitle = 45115,
  kPortFirst = 45116,
  kFanPanel = 45131,
  kChartGround = 45140,
  kFanTitle = 45132,
  kFanList = 45133,
  kChartTitle = 45139,
  kZFanButton = 45142,
  kRightColumn = 45144,
  kLargeProfile = 45149,
  kSmallProfile = 45153,
  kTuningTitle = 45147,
  kTuningHint = 45148,
  kLeftArrow = 45164,
  kRightArrow = 45165,
  kBootTitle = 45167,
  kBootHint = 45168,
  kSwitchAll = 45169,
  kBootMenuPanel = 45171,
  kBootMenuButton = 45173,
  kBottomBar = 45174,
  kDefaultButton = 45176,
  kSaveExitButton = 45177,
  kAdvancedButton = 45178,
  kFaqButton = 45179,
  kFanRow = 45181,
  kFanIcon = 45182,
  kFanName = 45183,
  kFanSpeed = 45184,
};

// Views: 47104 + the row's place in the page's numbering; rows that share a look, and those made
// at run time, have views of their own above that range.
constexpr uint32_t View(uint32_t own) { return 47104 + own - kQxRoot; }
constexpr uint32_t kViewDimmLine = 47311;
constexpr uint32_t kViewPortLine = 47312;
// The fan rows, one view each so that they stand one below the other.
constexpr uint32_t kViewFanRowFirst = 47300;
constexpr uint32_t kViewFanIcon = 47302;
constexpr uint32_t kViewFanName = 47303;
constexpr uint32_t kViewFanSpeed = 47304;
constexpr uint32_t kViewBootList = 47305;
constexpr uint32_t kViewBottomBar = 47306;
constexpr uint32_t kViewDefaultButton = 47307;
constexpr uint32_t kViewSaveExitButton = 47308;
constexpr uint32_t kViewAdvancedButton = 47309;
constexpr uint32_t kViewFaqButton = 47310;

// Images of the page (the board's image file).
enum QxImage : uint16_t {
  kImageBrand = 4,
  kImageTitle = 1827,
  kImageOverlay = 1792,
  kImageBackground = 16384,
  kImageTopBar = 2563,
  kImageChartGround = 1794,
  kImageLeftArrow = 1289,   // normal, focused, hovered
  kImageRightArrow = 1297,  // normal, focused, hovered
  kImageLargeProfile = 1796,
  kImageSmallProfile = 1800,
  kImageFanStill = 1837,
  kImageClockButton = 781,
  kImageClockButtonHover = 782,
  kImageLowerCornerFirst = 2385,
  kImageUpperCornerFirst = 2415,
};
constexpr uint64_t kCornerFrames = 28;

// The line graph's range record and the key that hands it over.
constexpr size_t kGraphRecordFields = 8;
constexpr uint16_t kTemperatureFullScale = 100;
constexpr uint16_t kFastFanRpm = 1000;
constexpr int32_t kStorageTechnologyHoverWidth = 150;

// The drag list's value: the order of its items.
constexpr uint32_t kValueOrderList = 202;
constexpr UINTN kDimmLines = 2;
constexpr UINTN kPortLines = 5;
constexpr uint8_t kPortLinesOff = 1;

EFI_STATUS OnDefaultButton(ITEM_RECORD*, INTN);
EFI_STATUS OnSaveExitButton(ITEM_RECORD*, INTN);
EFI_STATUS OnAdvancedModeButton(ITEM_RECORD*, INTN);
EFI_STATUS SelectTuningProfile(ITEM_RECORD*, INTN);
EFI_STATUS SelectNextTuningProfile(ITEM_RECORD*, INTN);
void AnimateQxCornerImages(CAnimatedImage* image, uint64_t frame);

#define ROW(callback, token, type, parent, own) \
  { callback, token, (token) != 0 ? kValueText : 0u, type, parent, own, View(own) }

WINDOW_CONTROL_ROW gQxRows[] = {
    ROW(nullptr, 0, kWidgetPageContainer, 0, kQxRoot),
    ROW(nullptr, 0, kWidgetImage, kQxRoot, kBackground),
    ROW(nullptr, 0, kWidgetImage, kQxRoot, kOverlay),
    ROW(nullptr, 0, kWidgetAnimatedImage, kQxRoot, kLowerCorner),
    ROW(nullptr, 0, kWidgetPageContainer, kQxRoot, kBody),
    ROW(nullptr, 0, kWidgetPageContainer, kBody, kTopBar),
    ROW(nullptr, 0, kWidgetImage, kTopBar, kBrandImage),
    ROW(nullptr, 0, kWidgetImage, kTopBar, kTitleImage),
    ROW(nullptr, 0, kWidgetImage, kTopBar, kTopBarStrip),
    ROW(nullptr, 0, kWidgetAnimatedImage, kTopBar, kUpperCorner),
    ROW(nullptr, 0, kWidgetPageContainer, kTopBar, kClockFrame),
    ROW(OpenDateTimeDialog, 0, kWidgetClock, kClockFrame, kClock),
    ROW(nullptr, 0, kWidgetHorizontalList, kTopBar, kLanguageRow),
    ROW(OnQxLanguageButton, kStrLanguageButton, kWidgetButton, kLanguageRow, kLanguageButton),
    ROW(nullptr, 0, kWidgetPageContainer, kBody, kInfoStrip),
    ROW(nullptr, 0, kWidgetFlow, kInfoStrip, kInfoColumn),
    ROW(nullptr, kStrQxInformation, kWidgetLabel, kInfoColumn, kInfoTitle),
    ROW(nullptr, kStrQxIdentity, kWidgetLabel, kInfoColumn, kIdentity),
    ROW(nullptr, kStrQxCpuName, kWidgetLabel, kInfoColumn, kCpuName),
    ROW(nullptr, kStrQxSpeed, kWidgetLabel, kInfoColumn, kSpeed),
    ROW(nullptr, kStrQxMemory, kWidgetLabel, kInfoColumn, kMemory),
    ROW(nullptr, 0, kWidgetFlow, kInfoStrip, kTemperatureColumn),
    ROW(nullptr, kStrQxCpuTemperature, kWidgetLabel, kTemperatureColumn, kTemperatureTitle),
    ROW(nullptr, 0, kWidgetTimerImage, kTemperatureColumn, kTemperatureGraph),
    ROW(nullptr, kStrQxCpuTemperatureText, kWidgetLabel, kTemperatureColumn, kTemperatureValue),
    ROW(nullptr, 0, kWidgetFlow, kInfoStrip, kVoltageColumn),
    ROW(nullptr, kStrQxCoreVoltage, kWidgetLabel, kVoltageColumn, kVoltageTitle),
    ROW(nullptr, kStrQxCoreVoltageText, kWidgetLabel, kVoltageColumn, kVoltageValue),
    ROW(nullptr, kStrQxBoardTemperature, kWidgetLabel, kVoltageColumn, kBoardTitle),
    ROW(nullptr, kStrQxBoardTemperatureText, kWidgetLabel, kVoltageColumn, kBoardValue),
    ROW(nullptr, 0, kWidgetPageContainer, kBody, kMemoryStrip),
    ROW(nullptr, 0, kWidgetFlow, kMemoryStrip, kDramColumn),
    ROW(nullptr, kStrQxDramStatus, kWidgetLabel, kDramColumn, kDramTitle),
    {nullptr, kStrQxDimmA1, kValueText, kWidgetLabel, kDramColumn, kDimmFirst, kViewDimmLine},
    {nullptr, kStrQxDimmA1 + kTokenStep, kValueText, kWidgetLabel, kDramColumn, kDimmFirst + 1,
     kViewDimmLine},
    ROW(nullptr, 0, kWidgetFlow, kMemoryStrip, kSataColumn),
    ROW(nullptr, kStrQxSataInformation, kWidgetLabel, kSataColumn, kSataTitle),
    ROW(nullptr, 0, kWidgetVerticalList, kSataColumn, kPortList),
    {nullptr, kStrQxPort1, kValueText, kWidgetLabel, kPortList, kPortFirst, kViewPortLine},
    {nullptr, kStrQxPort1 + kTokenStep, kValueText, kWidgetLabel, kPortList, kPortFirst + 1,
     kViewPortLine},
    {nullptr, kStrQxPort1 + 2 * kTokenStep, kValueText, kWidgetLabel, kPortList, kPortFirst + 2,
     kViewPortLine},
    {nullptr, kStrQxPort1 + 3 * kTokenStep, kValueText, kWidgetLabel, kPortList, kPortFirst + 3,
     kViewPortLine},
    {nullptr, kStrQxPort1 + 4 * kTokenStep, kValueText, kWidgetLabel, kPortList, kPortFirst + 4,
     kViewPortLine},
    ROW(nullptr, 0, kWidgetFlow, kMemoryStrip, kMprfRow),
    ROW(nullptr, kStrQxMprf, kWidgetLabel, kMprfRow, kMprfLabel),
    // Its handler, ToggleMprf, is in the selector's record.
    {nullptr, 0, kValueOption, kWidgetOptionSelector, kMprfRow, kMprfSelector, View(kMprfSelector)},
    ROW(nullptr, kStrQxMprfProfile, kWidgetLabel, kMprfRow, kMprfText),
    ROW(nullptr, 0, kWidgetPageContainer, kBody, kFanPanel),
    ROW(nullptr, kStrQxFanProfile, kWidgetLabel, kFanPanel, kFanTitle),
    ROW(nullptr, 0, kWidgetPageContainer, kFanPanel, kFanList),
    ROW(nullptr, 0, kWidgetPageContainer, kFanList, kQxFanRows),
    ROW(nullptr, 0, kWidgetImage, kFanPanel, kChartGround),
    ROW(nullptr, 0, kWidgetTimerImage, kFanPanel, kQxFanChart),
    ROW(nullptr, kStrQxChartTitle, kWidgetLabel, kFanPanel, kChartTitle),
    ROW(OpenFanWindow, kStrQxZFanControl, kWidgetButton, kFanPanel, kZFanButton),
    ROW(nullptr, 0, kWidgetPageContainer, kBody, kRightColumn),
    ROW(nullptr, 0, kWidgetPageContainer, kRightColumn, kQxTuningPanel),
    ROW(nullptr, kStrQxTuning, kWidgetLabel, kQxTuningPanel, kTuningTitle),
    ROW(nullptr, kStrQxTuningHint, kWidgetLabel, kQxTuningPanel, kTuningHint),
    ROW(SelectNextTuningProfile, 0, kWidgetCrossFadeImage, kQxTuningPanel, kSmallProfile),
    ROW(SelectNextTuningProfile, 0, kWidgetCrossFadeImage, kQxTuningPanel, kLargeProfile),
    ROW(SelectNextTuningProfile, kStrQxProfileName, kWidgetButton, kQxTuningPanel, kQxTuningName),
    ROW(SelectTuningProfile, 0, kWidgetButton, kQxTuningPanel, kLeftArrow),
    ROW(SelectNextTuningProfile, 0, kWidgetButton, kQxTuningPanel, kRightArrow),
    ROW(nullptr, 0, kWidgetPageContainer, kRightColumn, kQxBootPanel),
    ROW(nullptr, kStrQxBootPriority, kWidgetLabel, kQxBootPanel, kBootTitle),
    ROW(nullptr, kStrQxBootPriorityHint, kWidgetLabel, kQxBootPanel, kBootHint),
    ROW(SwitchAllBootPriority, kStrQxSwitchAll, kWidgetButton, kQxBootPanel, kSwitchAll),
    {OnBootPriorityItem, 0, kValueOrderList, kWidgetDragList, kQxBootPanel, kQxBootList,
     kViewBootList},
    ROW(nullptr, 0, kWidgetPageContainer, kRightColumn, kBootMenuPanel),
    ROW(OpenBootMenu, kStrQxBootMenu, kWidgetButton, kBootMenuPanel, kBootMenuButton),
    {nullptr, 0, 0, kWidgetPageContainer, kBody, kBottomBar, kViewBottomBar},
    {OnDefaultButton, kStrQxDefault, kValueText, kWidgetButton, kBottomBar, kDefaultButton,
     kViewDefaultButton},
    {OnSaveExitButton, kStrQxSaveExit, kValueText, kWidgetButton, kBottomBar, kSaveExitButton,
     kViewSaveExitButton},
    {OnAdvancedModeButton, kStrQxAdvancedMode, kValueText, kWidgetButton, kBottomBar,
     kAdvancedButton, kViewAdvancedButton},
    {OnQxFaqButton, kStrSearchFaqButton, kValueText, kWidgetButton, kBottomBar, kFaqButton,
     kViewFaqButton},
};
#undef ROW
uint64_t gQxRowCount = sizeof(gQxRows) / sizeof(gQxRows[0]);

constexpr LAYOUT_ROW R(uint32_t view, uint32_t key, uint32_t value) {
  return LayoutRow(view, key, value);
}
#define BOX(view, x, y, w, h) \
  R(view, kAttrX, x), R(view, kAttrY, y), R(view, kAttrWidth, w), R(view, kAttrHeight, h)
#define TEXT(view, size, colour) R(view, kAttrTextSize, size), R(view, kAttrForegroundColor, colour)
#define PANEL(view, x, y, w, h) \
  BOX(view, x, y, w, h), R(view, kAttrBackgroundColor, kPanel), LayoutViewEnd(view)
#define LABEL(view, x, y, w, h, size, colour) \
  BOX(view, x, y, w, h), TEXT(view, size, colour), LayoutViewEnd(view)
// A button of the page: white text in a hairline box that lights in the accent.
#define QX_BUTTON_LOOK(view)                                                               \
  TEXT(view, kTextSmall, kValue), R(view, kAttrTextInset, kButtonTextInset),               \
      R(view, kAttrVerticalAlignment, 1), R(view, kAttrTextColorFocused, kAccent),         \
      R(view, kAttrTextColorHover, kAccent), R(view, kAttrTextColorHoverFocused, kAccent), \
      R(view, uint32_t{kAttrBorderColorFirst} + kRoleNormal, kHairline),                   \
      R(view, uint32_t{kAttrBorderColorFirst} + kRoleFocused, kAccent),                    \
      R(view, uint32_t{kAttrBorderColorFirst} + kRoleHover, kAccentDim),                   \
      R(view, uint32_t{kAttrBorderColorFirst} + kRoleHoverFocused, kAccent),               \
      R(view, uint32_t{kAttrFillColorFirst} + kRoleNormal, kPanelRaised),                  \
      R(view, uint32_t{kAttrFillColorFirst} + kRoleFocused, kFocusRow),                    \
      R(view, uint32_t{kAttrFillColorFirst} + kRoleHover, kHoverRow),                      \
      R(view, uint32_t{kAttrFillColorFirst} + kRoleHoverFocused, kFocusRow),               \
      R(view, kAttrDrawFrame, 1), R(view, kAttrDrawFill, 1), R(view, kAttrTextFitHeightOnly, 1)
#define QX_BUTTON(view, x, y, w, h) BOX(view, x, y, w, h), QX_BUTTON_LOOK(view), LayoutViewEnd(view)
// A button that also tells its item when the pointer comes and goes (its hover text or card).
#define QX_HOVER_BUTTON(view, x, y, w, h) \
  BOX(view, x, y, w, h), QX_BUTTON_LOOK(view), R(view, kAttrReportHover, 1), LayoutViewEnd(view)
// A picture of the board's image file.
#define IMAGE(view, x, y, w, h, id) \
  BOX(view, x, y, w, h), R(view, kAttrImageIdNormal, id), LayoutViewEnd(view)
// An arrow button: its three pictures and no box. It never takes the focus, so that the keys
// stay on the profile's name; a click still acts.
#define ARROW(view, x, y, first)                                                            \
  BOX(view, x, y, kArrowSize, kArrowSize), R(view, kAttrImageIdNormal, first),              \
      R(view, kAttrImageIdFocused, (first) + 1), R(view, kAttrImageIdHover, (first) + 2),   \
      R(view, kAttrImageIdHoverFocused, (first) + 1), R(view, kAttrActWhenNotFocusable, 1), \
      LayoutViewEnd(view)

constexpr int32_t kColumnInset = 18;
constexpr int32_t kButtonTextInset = 12;
constexpr int32_t kFanRowHeight = 6 * kRhythm;
constexpr int32_t kLine = 3 * kRhythm;
constexpr int32_t kTitleLine = 4 * kRhythm;
constexpr int32_t kArrowSize = 28;
constexpr int32_t kBootItemWidth = 271;
constexpr int32_t kBootItemHeight = 54;
constexpr int32_t kBootItemTextInset = 44;
constexpr int32_t kTopBarHeight = 75;
constexpr int32_t kClockY = 38;
constexpr int32_t kClockWidth = 170;
constexpr int32_t kClockHeight = 36;
constexpr int32_t kCornerWidth = 370;
constexpr int32_t kCornerHeight = 80;
constexpr int32_t kStripY = 83;
constexpr int32_t kMemoryY = 219;
constexpr int32_t kFanY = 456;
// The fan profile chart over its ground, the curve inset by its plot offsets.
constexpr int32_t kChartY = 36;
constexpr int32_t kChartWidth = 270;
constexpr int32_t kChartHeight = 169;
constexpr uint32_t kChartPlotX = 17;
constexpr uint32_t kChartPlotY = 13;
constexpr int32_t kBottomY = 712;
constexpr int32_t kBottomButtonWidth = 168;
constexpr int32_t kBottomButtonHeight = 28;
constexpr int32_t kRightX = 734;
constexpr int32_t kRightWidth = 280;
// "Switch all" is as wide as its longest translation; the boot title beside it ends a rhythm
// short of it.
constexpr int32_t kSwitchAllWidth = 104;
constexpr int32_t kSwitchAllX = kRightWidth - kPadding - kSwitchAllWidth;
constexpr int32_t kBootTitleWidth = kSwitchAllX - kRhythm - kPadding;

const LAYOUT_ROW kQxLayout[] = {
    BOX(View(kQxRoot), 0, 0, 1024, 768),
    R(View(kQxRoot), kAttrBackgroundColor, kBackdrop),
    LayoutViewEnd(View(kQxRoot)),
    IMAGE(View(kBackground), 0, 0, 1024, 768, kImageBackground),
    IMAGE(View(kOverlay), 0, 0, 1024, 768, kImageOverlay),
    // Two corner ornaments whose light pulse runs while the page shows.
    IMAGE(View(kLowerCorner), 0, 768 - kCornerHeight, kCornerWidth, kCornerHeight,
          kImageLowerCornerFirst),
    BOX(View(kBody), 0, 0, 1024, 768),
    LayoutViewEnd(View(kBody)),
    // The top bar: brand, title, clock and the language button.
    BOX(View(kTopBar), 0, 0, 1024, kTopBarHeight),
    R(View(kTopBar), kAttrBackgroundColor, kPanel),
    LayoutViewEnd(View(kTopBar)),
    IMAGE(View(kBrandImage), 19, 15, 67, 14, kImageBrand),
    IMAGE(View(kTitleImage), 105, 14, 360, 19, kImageTitle),
    IMAGE(View(kTopBarStrip), 202, 41, 808, 30, kImageTopBar),
    IMAGE(View(kUpperCorner), 1024 - kCornerWidth, 0, kCornerWidth, kTopBarHeight,
          kImageUpperCornerFirst),
    BOX(View(kClockFrame), kColumnInset, kClockY, kClockWidth, kClockHeight),
    LayoutViewEnd(View(kClockFrame)),
    // The clock: white, lit in the accent when focused or under the pointer, its button beside.
    BOX(View(kClock), 0, 0, kClockWidth, kClockHeight),
    TEXT(View(kClock), kTextBody, kValue),
    R(View(kClock), kAttrTextColorFocused, kAccent),
    R(View(kClock), kAttrTextColorHover, kAccent),
    R(View(kClock), uint32_t{kAttrIconIdFirst} + kIconNormal, kImageClockButton),
    R(View(kClock), uint32_t{kAttrIconIdFirst} + kIconFocused, kImageClockButton),
    R(View(kClock), uint32_t{kAttrIconIdFirst} + kIconHover, kImageClockButtonHover),
    LayoutViewEnd(View(kClock)),
    BOX(View(kLanguageRow), 866, 42, 136, 24),
    LayoutViewEnd(View(kLanguageRow)),
    QX_HOVER_BUTTON(View(kLanguageButton), 0, 0, 136, 24),
    // The information strip: three columns under their accent titles.
    BOX(View(kInfoStrip), 0, kStripY, 726, 128),
    LayoutViewEnd(View(kInfoStrip)),
    PANEL(View(kInfoColumn), kColumnInset, 0, 280, 127),
    LABEL(View(kInfoTitle), kPadding, kRhythm, 260, kTitleLine, kTextTitle, kAccent),
    LABEL(View(kIdentity), kPadding, 0, 260, kLine, kTextSmall, kValue),
    LABEL(View(kCpuName), kPadding, 0, 260, kLine, kTextSmall, kValue),
    LABEL(View(kSpeed), kPadding, 0, 260, kLine, kTextSmall, kValue),
    LABEL(View(kMemory), kPadding, 0, 260, kLine, kTextSmall, kValue),
    PANEL(View(kTemperatureColumn), 306, 0, 200, 127),
    LABEL(View(kTemperatureTitle), kPadding, kRhythm, 180, kTitleLine, kTextTitle, kAccent),
    BOX(View(kTemperatureGraph), kPadding, 0, 168, 44),
    R(View(kTemperatureGraph), kAttrForegroundColor, kAccent),
    LayoutViewEnd(View(kTemperatureGraph)),
    LABEL(View(kTemperatureValue), kPadding, 0, 180, kTitleLine, kTextHeading, kValue),
    PANEL(View(kVoltageColumn), 514, 0, 212, 127),
    LABEL(View(kVoltageTitle), kPadding, kRhythm, 190, kLine, kTextSmall, kAccent),
    LABEL(View(kVoltageValue), kPadding, 0, 190, kTitleLine, kTextHeading, kValue),
    LABEL(View(kBoardTitle), kPadding, 0, 190, kLine, kTextSmall, kAccent),
    LABEL(View(kBoardValue), kPadding, 0, 190, kTitleLine, kTextHeading, kValue),
    // Memory and storage.
    BOX(View(kMemoryStrip), 0, kMemoryY, 726, 229),
    LayoutViewEnd(View(kMemoryStrip)),
    PANEL(View(kDramColumn), kColumnInset, 0, 345, 150),
    LABEL(View(kDramTitle), kPadding, kRhythm, 320, kTitleLine, kTextTitle, kAccent),
    LABEL(kViewDimmLine, kPadding, 0, 320, kLine, kTextSmall, kValue),
    PANEL(View(kSataColumn), 371, 0, 355, 221),
    LABEL(View(kSataTitle), kPadding, kRhythm, 330, kTitleLine, kTextTitle, kAccent),
    BOX(View(kPortList), kPadding, 0, 330, 5 * kLine),
    LayoutViewEnd(View(kPortList)),
    LABEL(kViewPortLine, 0, 0, 330, kLine, kTextSmall, kValue),
    PANEL(View(kMprfRow), kColumnInset, 158, 345, 63),
    LABEL(View(kMprfLabel), kPadding, kRhythm, 96, kLine, kTextBody, kAccent),
    // Its open list lights the highlighted line as every list of the setup does.
    BOX(View(kMprfSelector), 0, kRhythm, 130, kLine),
    QX_BUTTON_LOOK(View(kMprfSelector)),
    R(View(kMprfSelector), kAttrListColorFirst + 2, kBackdrop),
    R(View(kMprfSelector), kAttrListColorFirst + 3, kAccent),
    LayoutViewEnd(View(kMprfSelector)),
    LABEL(View(kMprfText), kPadding, 0, 320, kLine, kTextSmall, kValue),
    // The fans: a row per fan beside the chart.
    PANEL(View(kFanPanel), kColumnInset, kFanY, 708, 244),
    LABEL(View(kFanTitle), kPadding, kRhythm, 300, kTitleLine, kTextTitle, kAccent),
    BOX(View(kFanList), kPadding, 6 * kRhythm, 300, 180),
    LayoutViewEnd(View(kFanList)),
    BOX(View(kQxFanRows), 0, 0, 300, 180),
    LayoutViewEnd(View(kQxFanRows)),
    BOX(kViewFanRowFirst, 0, 0, 300, kFanRowHeight),
    LayoutViewEnd(kViewFanRowFirst),
    BOX(kViewFanRowFirst + 1, 0, kFanRowHeight, 300, kFanRowHeight),
    LayoutViewEnd(kViewFanRowFirst + 1),
    BOX(kViewFanIcon, 0, 8, 31, 31),
    LayoutViewEnd(kViewFanIcon),
    LABEL(kViewFanName, 44, 12, 120, kLine, kTextBody, kLabel),
    LABEL(kViewFanSpeed, 170, 12, 130, kLine, kTextBody, kValue),
    LABEL(View(kChartTitle), 371, kRhythm, 270, kTitleLine, kTextBody, kAccent),
    IMAGE(View(kChartGround), 371, kChartY, kChartWidth, kChartHeight, kImageChartGround),
    BOX(View(kQxFanChart), 371, kChartY, kChartWidth, kChartHeight),
    R(View(kQxFanChart), kAttrPlotX, kChartPlotX),
    R(View(kQxFanChart), kAttrPlotY, kChartPlotY),
    R(View(kQxFanChart), kAttrCurveColour, kAccent),
    LayoutViewEnd(View(kQxFanChart)),
    // The fan window's button also says what the window is for while the pointer is on it.
    BOX(View(kZFanButton), 371, kChartY + kChartHeight + 5, 150, kBottomButtonHeight),
    QX_BUTTON_LOOK(View(kZFanButton)),
    R(View(kZFanButton), kAttrReportHover, 1),
    LayoutViewEnd(View(kZFanButton)),
    // The right column: tuning, boot priority, boot menu.
    BOX(View(kRightColumn), kRightX, kStripY, kRightWidth, 617),
    LayoutViewEnd(View(kRightColumn)),
    PANEL(View(kQxTuningPanel), 0, 0, kRightWidth, kQxBootCollapsed.tuning_height),
    LABEL(View(kTuningTitle), kPadding, kRhythm, 250, kTitleLine, kTextTitle, kAccent),
    LABEL(View(kTuningHint), kPadding, 5 * kRhythm, 250, kLine, kTextSmall, kHint),
    BOX(View(kSmallProfile), kPadding, 84, 50, 50),
    R(View(kSmallProfile), kAttrImageIdNormal, kImageSmallProfile),
    LayoutViewEnd(View(kSmallProfile)),
    BOX(View(kLargeProfile), 150, 72, 90, 80),
    R(View(kLargeProfile), kAttrImageIdNormal, kImageLargeProfile),
    LayoutViewEnd(View(kLargeProfile)),
    ARROW(View(kLeftArrow), kPadding, 176, kImageLeftArrow),
    // Left and Right on the profile's name step through the profiles as the arrows do.
    BOX(View(kQxTuningName), 75, 176, 130, kBottomButtonHeight),
    QX_BUTTON_LOOK(View(kQxTuningName)),
    R(View(kQxTuningName), kAttrStepsSideways, 1),
    LayoutViewEnd(View(kQxTuningName)),
    ARROW(View(kRightArrow), 236, 176, kImageRightArrow),
    // "Switch all" moves these two panels and the list; they start where it puts them back.
    PANEL(View(kQxBootPanel), 0, kQxBootCollapsed.boot_y, kRightWidth,
          kQxBootCollapsed.boot_height),
    LABEL(View(kBootTitle), kPadding, kRhythm, kBootTitleWidth, kTitleLine, kTextTitle, kAccent),
    LABEL(View(kBootHint), kPadding, 5 * kRhythm, 250, kLine, kTextSmall, kHint),
    // Its right edge a padding inside the panel's.
    QX_BUTTON(View(kSwitchAll), kSwitchAllX, kRhythm + 4, kSwitchAllWidth, 24),
    BOX(kViewBootList, 4, 66, kBootItemWidth, kQxBootCollapsed.list_height),
    R(kViewBootList, kAttrOrientation, kDragListOrientationVertical),
    R(kViewBootList, kAttrLayoutStart, 0),
    R(kViewBootList, kAttrLayoutSpacing, kRhythm / 2),
    LayoutViewEnd(kViewBootList),
    PANEL(View(kBootMenuPanel), 0, 555, kRightWidth, 62),
    QX_BUTTON(View(kBootMenuButton), 40, 17, 200, kBottomButtonHeight),
    // The bottom bar: the main buttons, evenly spaced.
    BOX(kViewBottomBar, 0, kBottomY, 1024, 40),
    LayoutViewEnd(kViewBottomBar),
    QX_BUTTON(kViewDefaultButton, 160, 4, kBottomButtonWidth, kBottomButtonHeight),
    QX_BUTTON(kViewSaveExitButton, 344, 4, kBottomButtonWidth, kBottomButtonHeight),
    QX_BUTTON(kViewAdvancedButton, 528, 4, kBottomButtonWidth, kBottomButtonHeight),
    QX_HOVER_BUTTON(kViewFaqButton, 712, 4, kBottomButtonWidth, kBottomButtonHeight),
    LayoutTableEnd(),
};

// One look per device kind: the kind's three pictures behind the name.
#define BOOT_ITEM(kind, first)                                                 \
  BOX(kQxBootItemViewFirst + (kind), 0, 0, kBootItemWidth, kBootItemHeight),   \
      QX_BUTTON_LOOK(kQxBootItemViewFirst + (kind)),                           \
      R(kQxBootItemViewFirst + (kind), kAttrTextInset, kBootItemTextInset),    \
      R(kQxBootItemViewFirst + (kind), kAttrTextColorFocused, kAccent),        \
      R(kQxBootItemViewFirst + (kind), kAttrImageIdNormal, first),             \
      R(kQxBootItemViewFirst + (kind), kAttrImageIdFocused, (first) + 1),      \
      R(kQxBootItemViewFirst + (kind), kAttrImageIdHover, (first) + 2),        \
      R(kQxBootItemViewFirst + (kind), kAttrImageIdHoverFocused, (first) + 1), \
      LayoutViewEnd(kQxBootItemViewFirst + (kind))
const LAYOUT_ROW kBootItemLayout[] = {
    BOOT_ITEM(0, 1824), BOOT_ITEM(1, 1818), BOOT_ITEM(2, 1809), BOOT_ITEM(3, 1806),
    BOOT_ITEM(4, 1821), BOOT_ITEM(5, 1812), BOOT_ITEM(6, 1815), BOOT_ITEM(7, 1824),
    BOOT_ITEM(8, 1824), BOOT_ITEM(9, 1824), LayoutTableEnd(),
};

uint32_t QxItemCode(const WINDOW_CONTROL_ROW& row) {
  switch (row.own_id) {
    case kMprfSelector:
      return kCodeQxSelector;
    case kStorageTechnology:
      return kCodeQxSelector2;
    case kClock:
    case kQxTuningName:
    case kLargeProfile:
    case kSmallProfile:
    case kSwitchAll:
    case kBootMenuButton:
    case kDefaultButton:
    case kSaveExitButton:
    case kAdvancedButton:
      return kCodeTokenButton;
    case kLeftArrow:
    case kRightArrow:
      return kCodeQxItem;
    case kTemperatureGraph:
      return kCodeTimedPanel;
    case kQxBootList:
      return kCodeBootPriority;
    case kLanguageButton:
    case kZFanButton:
    case kFaqButton:
      return kCodeHoverButton;
    default:
      return row.token != 0 ? kCodeTokenLabel : 0;
  }
}

// ---- Page state ----------------------------------------------------------------------------

constexpr uint8_t kNeverShown = 255;
uint8_t gTuningIndex = 0;
uint8_t gTuningCount = kTuningProfileCount;
uint8_t gTuningShown = kNeverShown;
uint32_t gLivePosition = 0;
bool gPageShownBefore = false;

struct LIVE_VALUE_ROW {
  uint32_t dashboard_index;
  uint16_t value_token;
};
constexpr LIVE_VALUE_ROW kLiveValues[] = {
    {kDashboardCpuFan, kStrQxCpuFanSpeed},
    {kDashboardChassisFan, kStrQxChassisFanSpeed},
    {kDashboardCoreVoltage, kStrQxCoreVoltageText},
    {kDashboardBoardTemperature, kStrQxBoardTemperatureText},
};
constexpr uint32_t kLiveValueRows = sizeof(kLiveValues) / sizeof(kLiveValues[0]);
// The fan rows read the first live values; the last speed of each is kept for its icon.
constexpr UINTN kQxFans = 2;
uint64_t gFanSpeeds[kQxFans] = {};

void StoreText(uint16_t token, const CHAR16* text) {
  if (text != nullptr) FormatHiiString(gEngineHiiHandle, token, u"%s", text);
}

// The dashboard text of `index` into `token`, after the package's own string `prefix` if any.
void StoreDashboardText(uint32_t index, uint16_t token, uint16_t prefix = 0) {
  CHAR16* text = nullptr;
  uint64_t raw = 0;
  GetDashboardText(index, &text, &raw);
  if (text == nullptr) return;
  if (prefix == 0) {
    StoreText(token, text);
  } else {
    const PoolPtr<CHAR16> label(GetHiiString(gEngineHiiHandle, prefix, nullptr));
    std::u16string joined = label != nullptr ? std::u16string(label.get()) : std::u16string();
    StoreText(token, (joined + text).c_str());
  }
  FreePoolBuffer(text);
}

void ReadTuningProfile() {
  uint8_t current = 0;
  uint8_t count = kTuningProfileCount;
  if (ReadBoardSetupByte(&current, &count) != EFI_SUCCESS || count == 0) return;
  gTuningIndex = current < count ? current : static_cast<uint8_t>(count - 1);
  gTuningCount = count;
}

template <typename T>
T* NodeWidget(uint32_t own_id) {
  ITEM_NODE* node = FindNodeByOwnId(gQxPageRoot, own_id);
  return node != nullptr && node->widget != nullptr ? static_cast<T*>(node->widget) : nullptr;
}

// The name button's text takes the profile's colour in every state but the disabled one.
void ShowProfileColour(CWidget* button) {
  if (button == nullptr) return;
  const uint32_t colour =
      theme::tuning_profile::kColours[std::min<size_t>(gTuningIndex, kTuningProfileCount - 1)];
  for (WidgetRole role : {kRoleNormal, kRoleFocused, kRoleHover, kRoleHoverFocused}) {
    button->SetRoleTextColor(role, colour);
  }
  button->UpdateAppearance();
}

void ShowTuningProfile() {
  if (gQxPageRoot == nullptr) return;
  const bool first = gTuningShown == kNeverShown;
  if (first) ReadTuningProfile();
  if (gTuningShown != gTuningIndex) {
    if (ITEM_NODE* name = FindNodeByOwnId(gQxPageRoot, kQxTuningName)) {
      if (WINDOW_ITEM_DATA* data = WindowItemData(name->record)) {
        data->token = static_cast<uint16_t>(kStrQxPowerSaving + gTuningIndex);
      }
      RaiseUpdateLevel(name, kUpdateValue);
      ShowProfileColour(name->widget);
    }
    // Both pictures fade over from the old profile's; the first showing has none to fade from.
    if (auto* small = NodeWidget<CCrossFadeImage>(kSmallProfile)) {
      small->SetImageId(static_cast<uint16_t>(kImageSmallProfile + gTuningIndex));
      if (!first) small->StartTransition();
    }
    if (auto* large = NodeWidget<CCrossFadeImage>(kLargeProfile)) {
      large->SetImageId(static_cast<uint16_t>(kImageLargeProfile + gTuningIndex));
      if (!first) large->StartTransition();
    }
    gTuningShown = gTuningIndex;
  }
  ApplyNodeUpdates(gQxPageRoot);
}

// Each fan row's icon turns with its fan: slowly below 1000 RPM, fast from there, still at 0.
void UpdateFanIcons(bool running) {
  ITEM_NODE* holder = FindNodeByOwnId(gQxPageRoot, kQxFanRows);
  UINTN fan = 0;
  for (ITEM_NODE* row = holder != nullptr ? holder->first_child : nullptr;
       row != nullptr && fan < kQxFans; row = row->next, ++fan) {
    ITEM_NODE* icon = FindNodeByOwnId(row, kFanIcon);
    if (icon == nullptr || icon->widget == nullptr) continue;
    auto* image = static_cast<CAnimatedImage*>(icon->widget);
    const uint64_t speed = gFanSpeeds[fan];
    if (speed != 0 && running) {
      image->SetStillImage(0);
      image->SetAnimationKind(speed < kFastFanRpm ? kAnimationTenFrames : kAnimationSixFrames);
      image->SetRunning(true);
    } else {
      image->SetStillImage(speed == 0 ? kImageFanStill : 0);
      image->SetRunning(false);
    }
  }
}

// ---- Corner ornaments ------------------------------------------------------------------------

// The lower corner's frames drive both: the pulse runs along the two ornaments in step.
void AnimateQxCornerImages(CAnimatedImage*, uint64_t frame) {
  const auto index = static_cast<uint16_t>(frame % kCornerFrames);
  if (auto* lower = NodeWidget<CAnimatedImage>(kLowerCorner)) {
    lower->SetFixedImage(static_cast<uint16_t>(kImageLowerCornerFirst + index));
  }
  if (auto* upper = NodeWidget<CAnimatedImage>(kUpperCorner)) {
    upper->SetFixedImage(static_cast<uint16_t>(kImageUpperCornerFirst + index));
    upper->GetView()->Invalidate();
  }
}

// Starts the pulse, or stops it with both ornaments back at their first frame.
void RunCornerAnimations(bool run) {
  AnimateQxCornerImages(nullptr, 0);
  for (uint32_t own : {kLowerCorner, kUpperCorner}) {
    if (auto* corner = NodeWidget<CAnimatedImage>(own)) corner->SetRotate(false);
  }
  auto* lower = NodeWidget<CAnimatedImage>(kLowerCorner);
  if (lower == nullptr) return;
  lower->SetAnimationKind(kAnimationMedium);
  lower->SetFrameHandler(run ? AnimateQxCornerImages : nullptr);
  lower->SetRunning(run);
}

// ---- M.P.R.F. -------------------------------------------------------------------------------

// The records of the page's selectors, filled when the page is built.
WINDOW_SELECTOR_DATA gMprfSelector = {};
WINDOW_SELECTOR_DATA gStorageSwitch = {};

// The selector's options for what the board offers; "Disabled" is always the last. An
// availability the switch does not define offers "Disabled" alone.
constexpr uint16_t kMprfOptionsNone[] = {kStrQxMprfDisabled};
constexpr uint16_t kMprfOptionsProfile1[] = {kStrQxProfile1, kStrQxMprfDisabled};
constexpr uint16_t kMprfOptionsProfile2[] = {kStrQxProfile2, kStrQxMprfDisabled};
constexpr uint16_t kMprfOptionsBoth[] = {kStrQxProfile1, kStrQxProfile2, kStrQxMprfDisabled};

std::span<const uint16_t> MprfOptions(uint8_t availability) {
  switch (availability) {
    case kMprfProfile1:
      return kMprfOptionsProfile1;
    case kMprfProfile2:
      return kMprfOptionsProfile2;
    case kMprfBoth:
      return kMprfOptionsBoth;
    default:
      return kMprfOptionsNone;
  }
}

uint8_t MprfAvailability() {
  MPRF_PROFILE_PROTOCOL* mprf = MprfProfile();
  const uint8_t availability = mprf != nullptr ? mprf->availability(mprf) : kMprfNone;
  return availability <= kMprfBoth ? availability : kMprfNone;
}

// The option of the switch's current profile; no selection, or one past the options, is
// "Disabled".
uint16_t MprfSelection(uint8_t availability) {
  const auto disabled = static_cast<uint16_t>(MprfOptions(availability).size() - 1);
  MPRF_PROFILE_PROTOCOL* mprf = MprfProfile();
  if (availability == kMprfNone || mprf == nullptr) return disabled;
  uint8_t selection = kMprfNotSelected;
  if (mprf->current(mprf, &selection) != EFI_SUCCESS) selection = kMprfNotSelected;
  return selection < disabled ? selection : disabled;
}

// The switch's profile name, cut at its field's end; empty without a switch.
std::u16string MprfProfileName() {
  MPRF_PROFILE_PROTOCOL* mprf = MprfProfile();
  if (mprf == nullptr) return {};
  size_t length = 0;
  while (length < kMprfNameCharacters && mprf->name[length] != 0) ++length;
  return std::u16string(mprf->name, length);
}

std::u16string OwnText(uint16_t token) {
  const PoolPtr<CHAR16> text(GetHiiString(gEngineHiiHandle, token, nullptr));
  return text != nullptr ? std::u16string(text.get()) : std::u16string();
}

void SetMprfOptions(std::span<const uint16_t> options, uint16_t index) {
  gMprfSelector.tokens = options.data();
  gMprfSelector.option_count = static_cast<uint8_t>(options.size());
  gMprfSelector.current = index;
}

// Shows the options and the chosen one on the selector, and `profile` under it.
void ShowMprf(std::span<const uint16_t> options, uint16_t index, const std::u16string& profile) {
  const std::u16string disabled = OwnText(kStrQxMprfDisabled);
  const std::u16string& text = profile.empty() ? disabled : profile;
  FormatHiiString(gEngineHiiHandle, kStrQxMprfProfile, u"%s", text.c_str());
  SetMprfOptions(options, index);
  if (ITEM_NODE* row = FindNodeByOwnId(gQxPageRoot, kMprfRow)) {
    RefreshNodeValues(row);
    ApplyNodeUpdates(row);
  }
}

EFI_STATUS SelectTuningProfile(ITEM_RECORD*, INTN) {
  // The arrows cycle through the presets; "Customized" is only ever shown.
  const uint8_t presets = gTuningCount > 1 ? static_cast<uint8_t>(gTuningCount - 1) : 1;
  gTuningIndex = gTuningIndex == 0 || gTuningIndex >= presets
                     ? static_cast<uint8_t>(presets - 1)
                     : static_cast<uint8_t>(gTuningIndex - 1);
  ShowTuningProfile();
  return EFI_SUCCESS;
}

EFI_STATUS SelectNextTuningProfile(ITEM_RECORD* record, INTN step) {
  // The name's Left key comes here too.
  if (step < 0) return SelectTuningProfile(record, 0);
  const uint8_t presets = gTuningCount > 1 ? static_cast<uint8_t>(gTuningCount - 1) : 1;
  gTuningIndex = gTuningIndex + 1 < presets ? static_cast<uint8_t>(gTuningIndex + 1) : 0;
  ShowTuningProfile();
  return EFI_SUCCESS;
}

EFI_STATUS OnDefaultButton(ITEM_RECORD*, INTN) {
  if (ShownWindow() == gQxPageRoot || ShownWindow() == gMainPagesRoot) {
    ConfirmLoadOptimizedDefaults();
  }
  return EFI_SUCCESS;
}

EFI_STATUS OnSaveExitButton(ITEM_RECORD*, INTN) {
  OnSaveExitKey();
  return EFI_SUCCESS;
}

EFI_STATUS OnAdvancedModeButton(ITEM_RECORD*, INTN) {
  SwitchToAdvancedMode();
  return EFI_SUCCESS;
}

// A label or container node made at run time; its record, data and node are freed together.
ITEM_NODE* NewWindowNode(uint16_t token, int32_t view_id, int32_t type_code, int32_t own_id) {
  ITEM_NODE* node = NewRunTimeNode(token != 0 ? kCodeTokenLabel : 0, token);
  if (node == nullptr) return nullptr;
  node->value_type = token != 0 ? kValueText : 0;
  node->type_code = type_code;
  node->view_id = view_id;
  node->own_id = own_id;
  return node;
}

void BuildQxFanRows() {
  ITEM_NODE* holder = FindNodeByOwnId(gQxPageRoot, kQxFanRows);
  if (holder == nullptr) return;
  struct FAN_ROW {
    uint16_t name;
    uint16_t speed;
  };
  constexpr FAN_ROW kRows[] = {{kStrQxCpuFanName, kStrQxCpuFanSpeed},
                               {kStrQxChassisFanName, kStrQxChassisFanSpeed}};
  for (UINTN i = 0; i < gBoardInfoProviders.qx_fan_rows && i < 2; ++i) {
    ITEM_NODE* row =
        NewWindowNode(0, static_cast<int32_t>(kViewFanRowFirst + i), kWidgetPageContainer, kFanRow);
    ITEM_NODE* icon = NewWindowNode(0, kViewFanIcon, kWidgetAnimatedImage, kFanIcon);
    ITEM_NODE* name = NewWindowNode(kRows[i].name, kViewFanName, kWidgetLabel, kFanName);
    ITEM_NODE* speed = NewWindowNode(kRows[i].speed, kViewFanSpeed, kWidgetLabel, kFanSpeed);
    if (row == nullptr || icon == nullptr || name == nullptr || speed == nullptr) {
      FreeRunTimeNode(row);
      FreeRunTimeNode(icon);
      FreeRunTimeNode(name);
      FreeRunTimeNode(speed);
      return;
    }
    AppendChildNode(row, icon);
    AppendChildNode(row, name);
    AppendChildNode(row, speed);
    AppendChildNode(holder, row);
  }
  ApplyLayoutTable(holder, kQxLayout);
}

// The temperature graph's range: a history of samples up to 100 degrees.
constexpr uint16_t kTemperatureRange[kGraphRecordFields] = {0, 0, 0, kTemperatureFullScale,
                                                            0, 0, 0, 0};

// Puts a pointer-valued attribute in front of the node's list, where the widget reads it.
void SetPointerAttribute(ITEM_NODE* node, uint32_t key, const void* pointer) {
  if (node == nullptr) return;
  ATTRIBUTE_NODE* extra = nullptr;
  const auto address = reinterpret_cast<uint64_t>(pointer);
  if (!AppendAttributeNode(&extra, key, sizeof(address), &address)) return;
  extra->next = node->attributes;
  node->attributes = extra;
}

// Gives a selector node its record, in place of the item data its row gave it.
void AttachSelector(int32_t own_id, WINDOW_SELECTOR_DATA* selector) {
  ITEM_NODE* node = FindNodeByOwnId(gQxPageRoot, own_id);
  if (node == nullptr || node->record == nullptr || node->record == kNoRecord) return;
  node->record->data = selector;
  node->callback_flag = 1;
}

// The M.P.R.F. selector offers what the board's memory profile switch has, at its current
// profile.
void WireMprfSelector() {
  gMprfSelector = {};
  gMprfSelector.callback = ToggleMprf;
  const uint8_t availability = MprfAvailability();
  SetMprfOptions(MprfOptions(availability), MprfSelection(availability));
  AttachSelector(kMprfSelector, &gMprfSelector);
  if (ITEM_NODE* node = FindNodeByOwnId(gQxPageRoot, kMprfSelector)) {
    node->control_data_kind = kControlDataOptionList;
  }
}

// The storage-technology row, on a board that has one: the switch starts at the board's state
// and answers through ShowQxTooltip; elsewhere it is a switch that does nothing.
void WireStorageTechnology() {
  const bool present = gBoardInfoProviders.storage_technology_item != 0;
  gStorageSwitch = {};
  gStorageSwitch.state = present && gBoardInfoProviders.storage_technology_state() ? 1 : 0;
  gStorageSwitch.callback = present ? ShowQxTooltip : nullptr;
  AttachSelector(kStorageTechnology, &gStorageSwitch);
}

void BuildQxPage() {
  if (gSetupByte453 != 0) {
    const uint32_t brand = kBrandImage;
    RemoveWindowRow(gQxRows, &gQxRowCount, &brand);
  }
  const WINDOW_TABLE table = {gQxRows, static_cast<UINTN>(gQxRowCount), kQxLayout};
  const WINDOW_BUILD_RULES rules = {kCodeQxRoot, true, QxItemCode};
  gQxPageRoot = BuildWindowTree(table, rules);
  if (gQxPageRoot == nullptr) return;
  // "Setup" byte 245 = 1: the storage column keeps its title over an empty list.
  uint8_t* setup = nullptr;
  UINTN size = 0;
  if (FindVariableByName(u"Setup", &kSetupVariableGuid, reinterpret_cast<void**>(&setup), &size) ==
          EFI_SUCCESS &&
      setup != nullptr && kSetupPortLinesHiddenOffset < size &&
      setup[kSetupPortLinesHiddenOffset] == kPortLinesOff) {
    ITEM_NODE* list = FindNodeByOwnId(gQxPageRoot, kPortList);
    while (list != nullptr && list->first_child != nullptr) {
      RemoveChildNode(list, list->first_child);
    }
  }
  SetPointerAttribute(FindNodeByOwnId(gQxPageRoot, kTemperatureGraph), kAttrGraphRecord,
                      kTemperatureRange);
  WireMprfSelector();
  WireStorageTechnology();
  DrawFanProfileChart(FindNodeByOwnId(gQxPageRoot, kQxFanChart));
  BuildBootPriorityList(gQxPageRoot);
  if (ITEM_NODE* list = FindNodeByOwnId(gQxPageRoot, kQxBootList)) {
    ApplyLayoutTable(list, kBootItemLayout);
  }
}

}  // namespace

const LAYOUT_ROW* QxPageLayout() { return kQxLayout; }
const LAYOUT_ROW* QxBootItemLayout() { return kBootItemLayout; }

uint8_t CurrentTuningProfile() { return gTuningIndex; }

void RefreshMprfText(bool force) {
  const uint8_t availability = MprfAvailability();
  const std::span<const uint16_t> options = MprfOptions(availability);
  const auto disabled = static_cast<uint16_t>(options.size() - 1);
  if (force || availability == kMprfNone) {
    ShowMprf(options, disabled, {});
    return;
  }
  const uint16_t index = MprfSelection(availability);
  ShowMprf(options, index, index == disabled ? std::u16string() : MprfProfileName());
}

EFI_STATUS ToggleMprf(ITEM_RECORD* record, const int32_t*) {
  const WINDOW_SELECTOR_DATA* selector = SelectorData(record);
  if (selector == nullptr) return EFI_INVALID_PARAMETER;
  std::span<const uint16_t> options = MprfOptions(MprfAvailability());
  auto disabled = static_cast<uint16_t>(options.size() - 1);
  const uint16_t index = selector->current < disabled ? selector->current : disabled;
  if (MPRF_PROFILE_PROTOCOL* mprf = MprfProfile()) mprf->select(mprf, static_cast<uint8_t>(index));
  // The switch may offer other profiles once one is chosen.
  options = MprfOptions(MprfAvailability());
  disabled = static_cast<uint16_t>(options.size() - 1);
  const uint16_t shown = index < disabled ? index : disabled;
  ShowMprf(options, shown, shown == disabled ? std::u16string() : MprfProfileName());
  RefreshNodeValues(ShownWindow());
  ApplyNodeUpdates(ShownWindow());
  return EFI_SUCCESS;
}

EFI_STATUS ShowQxTooltip(ITEM_RECORD* record, const int32_t* pointer) {
  if (pointer != nullptr) {
    if (*pointer == kPointerEntered) {
      ShowHoverTextAtPointer(kStrStorageTechnologyHover, kStorageTechnologyHoverWidth);
    } else if (*pointer == kPointerLeft) {
      HideHoverText();
    }
    return EFI_SUCCESS;
  }
  const WINDOW_SELECTOR_DATA* selector = SelectorData(record);
  gBoardInfoProviders.storage_technology_action(selector != nullptr ? selector->state : 0);
  return EFI_SUCCESS;
}

EFI_STATUS ShowQxFaqPopup() { return BuildQxFaqBox(); }

EFI_STATUS OnQxFaqButton(ITEM_RECORD* record, INTN call) {
  if (record != nullptr && record != kNoRecord) RememberReturnFocus(record);
  if (gQxFaqBoxTree == nullptr) ShowQxFaqPopup();
  return ShowFaqBox(gQxFaqBoxTree, call, ReturnWindow(), ReturnFocus());
}

namespace {

// The language that the board's texts below were written in: they are stored in every language
// of the package, so they are written again when another language is chosen.
char gBoardTextsLanguage[kPlatformLanguageBytes] = {};

// The identity, CPU, memory, slot and port lines, with their labels and "N/A" in the language in
// use.
void WriteBoardTexts() {
  StoreDashboardText(kDashboardIdentity, kStrQxIdentity);
  StoreDashboardText(kDashboardCpuName, kStrQxCpuName);
  StoreDashboardText(kDashboardCpuSpeed, kStrQxSpeed, kStrQxSpeedLabel);
  StoreDashboardText(kDashboardMemory, kStrQxMemory, kStrQxMemoryLabel);
  for (UINTN slot = 0; slot < gBoardInfoProviders.memory_slot_count && slot < kDimmLines; ++slot) {
    CHAR16* text = nullptr;
    GetDimmSlotText(slot, &text);
    StoreText(static_cast<uint16_t>(kStrQxDimmA1 + kTokenStep * slot), text);
    FreePoolBuffer(text);
  }
  for (UINTN port = 0; port < gBoardInfoProviders.storage_port_count && port < kPortLines; ++port) {
    const CHAR16* text = nullptr;
    GetSataPortText(port, &text);
    StoreText(static_cast<uint16_t>(kStrQxPort1 + kTokenStep * port), text);
  }
  std::memcpy(gBoardTextsLanguage, gPlatformLanguage, sizeof(gBoardTextsLanguage));
}

}  // namespace

void RewriteQxTextsIfLanguageChanged() {
  if (gQxPageRoot == nullptr ||
      std::memcmp(gBoardTextsLanguage, gPlatformLanguage, sizeof(gBoardTextsLanguage)) == 0) {
    return;
  }
  WriteBoardTexts();
  RefreshMprfText(false);
}

void FillQxPageInfo() {
  WriteBoardTexts();
  ReadOcmrSettings();
  ReadTuningProfile();
  gTuningShown = kNeverShown;
  gPageShownBefore = false;
  BuildQxPage();
  ShowQxFaqPopup();
  BuildQxFanRows();
}

namespace {

void RebuildQxBootPriorityList() {
  FreeBootPriorityList(gQxPageRoot);
  BuildBootPriorityList(gQxPageRoot);
  if (ITEM_NODE* list = FindNodeByOwnId(gQxPageRoot, kQxBootList)) {
    ApplyLayoutTable(list, kBootItemLayout);
  }
}

}  // namespace

namespace {

// One row of the live-value table into its token; a fan's speed is also kept for its icon.
void ReadLiveValue(uint32_t position) {
  const LIVE_VALUE_ROW& row = kLiveValues[position];
  CHAR16* text = nullptr;
  uint64_t raw = 0;
  GetDashboardText(row.dashboard_index, &text, &raw);
  StoreText(row.value_token, text);
  FreePoolBuffer(text);
  if (position < kQxFans) gFanSpeeds[position] = raw;
}

// One more sample of the CPU temperature's graph.
void SampleCpuTemperature() {
  uint64_t degrees = 0;
  GetBoardValue(kBoardCpuTemperature, &degrees);
  if (auto* graph = NodeWidget<CLineGraph>(kTemperatureGraph)) {
    graph->AddSample(static_cast<uint16_t>(std::min<uint64_t>(degrees, kTemperatureFullScale)));
  }
}

// Every live text at once, so that the page shows the readings of the moment it is shown
// rather than the package's "N/A" until the ticks have gone round.
void ReadAllLiveValues() {
  for (uint32_t position = 0; position < kLiveValueRows; ++position) ReadLiveValue(position);
  StoreDashboardText(kDashboardCpuTemperature, kStrQxCpuTemperatureText);
}

}  // namespace

void SwitchToQxMode() {
  if (gQxPageRoot == nullptr) return;
  if (gPageShownBefore) RebuildQxBootPriorityList();
  ReadOcmrSettings();
  ReadTuningProfile();
  ReadAllLiveValues();
  ShowNodeTree(gQxPageRoot, nullptr);
  // The texts are read again: the language may have changed on the other pages.
  if (gPageShownBefore) {
    RefreshNodeValues(gQxPageRoot);
    ApplyNodeUpdates(gQxPageRoot);
  }
  RefreshMprfText(false);
  gTuningShown = kNeverShown;
  LoadFanTables();
  RedrawFanProfileChart();
  ShowTuningProfile();
  SampleCpuTemperature();
  UpdateFanIcons(true);
  SetReturnWindow(gQxPageRoot, gQxPageRoot->record);
  gPageShownBefore = true;
  RunCornerAnimations(true);
}

void RedrawQxTuningAndBootPriority() {
  if (gQxPageRoot == nullptr) return;
  ReadTuningProfile();
  gTuningShown = kNeverShown;
  ShowTuningProfile();
  RebuildQxBootPriorityList();
  RaiseUpdateLevel(gQxPageRoot, kUpdateLayout);
}

void SwitchToAdvancedMode() {
  BuildDeferredAdvancedMode();
  if (gMainPagesRoot == nullptr) return;
  UpdateFanIcons(false);
  RunCornerAnimations(false);
  WriteBootPriority();
  WriteBoardSetupByte(gTuningIndex);
  ReturnToMainPages();
}

void RefreshQxLiveValues() {
  if (gQxPageRoot == nullptr || ShownWindow() != gQxPageRoot) return;
  ReadLiveValue(gLivePosition);
  gLivePosition = (gLivePosition + 1) % kLiveValueRows;
  if (gLivePosition == 0) {
    // A full cycle: the icons, one more temperature sample and the temperature text.
    UpdateFanIcons(true);
    SampleCpuTemperature();
    StoreDashboardText(kDashboardCpuTemperature, kStrQxCpuTemperatureText);
  }
  // Only the parts that show live values: a refresh of the whole page would also lay the boot
  // list out again under a button that the user is dragging.
  for (const uint32_t own :
       {uint32_t{kQxFanRows}, uint32_t{kTemperatureColumn}, uint32_t{kVoltageColumn}}) {
    if (ITEM_NODE* node = FindNodeByOwnId(gQxPageRoot, own)) {
      RefreshNodeValues(node);
      ApplyNodeUpdates(node);
    }
  }
}

namespace {

// The page as a window: the window tick reaches its root and its live panel, which read the
// board's values again. Its items are served by the shared handlers and their rows.
class CQxPageWindow final : public IWindow {
 public:
  void OnChoose(ITEM_RECORD&, const ItemPayload&) override {}
  bool OnEscape(ITEM_RECORD&) override { return false; }
  void OnTick(ITEM_RECORD& item) override {
    if (item.code == kCodeQxRoot || item.code == kCodeTimedPanel) RefreshQxLiveValues();
  }
  void* TextOf(const ITEM_RECORD&, uint32_t*) const override { return nullptr; }
};

CQxPageWindow gQxPageWindow;

}  // namespace

IWindow* QxPageWindow() { return &gQxPageWindow; }
