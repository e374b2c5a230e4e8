// The Advanced mode's frame and tab strip: the window table of the frame, its layout, and the
// tabs made from the engine's top-level pages.
#include <cstring>

#include "browser/engine/setup_data.h"
#include "browser/lib/pool.h"
#include "browser/string_tokens.h"
#include "frontend/front_end_state.h"
#include "frontend/pages/advanced_mode.h"
#include "frontend/pages/faq_box.h"
#include "frontend/pages/hardware_monitor_panel.h"
#include "frontend/pages/hover_texts.h"
#include "frontend/pages/setup_page_builder.h"
#include "frontend/save_summary.h"
#include "frontend/string_tokens.h"
#include "frontend/theme.h"
#include "frontend/tools/date_time_dialog.h"
#include "frontend/tools/fan_window.h"
#include "frontend/tools/quick_picks.h"
#include "gui/framework/setup_value_text.h"
#include "gui/framework/widget.h"
#include "gui/framework/widget_attribute_keys.h"
#include "gui/widgets/flow_container.h"
#include "gui/widgets/horizontal_list_container.h"
#include "gui/widgets/text_control_keys.h"

namespace {

using namespace theme;

// The frame's rows that have no view of their own in the frame's table take 4096 +
// their place after the root.
constexpr uint32_t View(uint32_t own) { return 4096 + own - kFrameRoot; }

constexpr uint32_t kClockBox = 28680;
constexpr uint32_t kClock = 28681;
constexpr uint16_t kImageClockButton = 781;
// The clock's box reaches below the top bar, its weekday last: the rule runs under the clock,
// above the tabs, so that it crosses no text.
constexpr int32_t kClockX = 18;
constexpr int32_t kClockY = 43;
constexpr int32_t kClockWidth = 170;
constexpr int32_t kClockHeight = 36;
constexpr int32_t kTopRuleY = kClockY + kClockHeight;
constexpr uint32_t kTopRule = 28682;
constexpr uint32_t kTopDivider = 28683;
constexpr uint32_t kButtonRow = 28684;
constexpr uint32_t kHotKeysButton = 28685;
constexpr uint32_t kQuickPicksButton = 28686;
constexpr uint32_t kFanButton = 28690;
constexpr uint32_t kBottomRow = 28710;
constexpr uint32_t kLastModifiedButton = 28713;
constexpr uint32_t kBottomDivider = 28714;
constexpr uint32_t kQxModeButton = 28715;
constexpr uint32_t kOverlay = 28673;
constexpr uint32_t kBackgroundA = 28674;
constexpr uint32_t kBackgroundB = 28675;
constexpr uint32_t kTitleImage = 28677;
constexpr uint32_t kHelpIcon = 28700;
constexpr uint32_t kMonitorHead = 28703;
constexpr uint32_t kMonitorIcon = 28704;
constexpr uint32_t kMonitorTitle = 28705;

EFI_STATUS OnLastModifiedButton(ITEM_RECORD*, INTN) {
  OpenLastModified();
  return EFI_SUCCESS;
}

WINDOW_CONTROL_ROW gFrameRows[] = {
    {nullptr, 0, 0, kWidgetPageContainer, 0, kFrameRoot, View(kFrameRoot)},
    {nullptr, 0, 0, kWidgetPageContainer, kFrameRoot, kOverlay, View(kOverlay)},
    {nullptr, 0, 0, kWidgetImage, kFrameRoot, kBackgroundA, View(kBackgroundA)},
    {nullptr, 0, 0, kWidgetImage, kFrameRoot, kBackgroundB, View(kBackgroundB)},
    {nullptr, 0, 0, kWidgetImage, kFrameRoot, kFrameBrandImage, View(kFrameBrandImage)},
    {nullptr, 0, 0, kWidgetImage, kFrameRoot, kTitleImage, View(kTitleImage)},
    {nullptr, kStrVersionLine, kValueText, kWidgetLabel, kFrameRoot, kFrameVersionLine,
     View(kFrameVersionLine)},
    {nullptr, 0, 0, kWidgetSetupPageContainer, kFrameRoot, kFramePages, View(kFramePages)},
    {nullptr, 0, 0, kWidgetHorizontalList, kFramePages, kFrameTabStrip, kViewTabStrip},
    {nullptr, 0, 0, kWidgetPageContainer, kFramePages, kFramePageArea, kViewPageArea},
    {nullptr, 0, 0, kWidgetImage, kFramePages, kHelpIcon, View(kHelpIcon)},
    {nullptr, 0, kValueText, kWidgetLabel, kFramePages, kFrameHelpLine, kViewHelpLine},
    {nullptr, 0, 0, kWidgetPageContainer, kFrameRoot, kFrameTopBar, View(kFrameTopBar)},
    {nullptr, 0, 0, kWidgetPageContainer, kFrameTopBar, kClockBox, View(kClockBox)},
    {OpenDateTimeDialog, 0, 0, kWidgetClock, kClockBox, kClock, View(kClock)},
    {nullptr, 0, 0, kWidgetImage, kFrameTopBar, kTopRule, View(kTopRule)},
    {nullptr, 0, 0, kWidgetImage, kFrameTopBar, kTopDivider, View(kTopDivider)},
    {nullptr, 0, 0, kWidgetHorizontalList, kFrameTopBar, kButtonRow, View(kButtonRow)},
    {OnLanguageButton, kStrLanguageButton, kValueText, kWidgetButton, kButtonRow,
     kFrameLanguageButton, View(kFrameLanguageButton)},
    {OnQuickPicksButton, kStrQuickPicksButton, kValueText, kWidgetButton, kButtonRow,
     kQuickPicksButton, View(kQuickPicksButton)},
    {OpenFanWindow, kStrFanControlButton, kValueText, kWidgetButton, kButtonRow, kFanButton,
     View(kFanButton)},
    {OnHotKeysButton, kStrHotKeysButton, kValueText, kWidgetButton, kButtonRow, kHotKeysButton,
     View(kHotKeysButton)},
    {nullptr, 0, 0, kWidgetFlow, kFrameRoot, kBottomRow, View(kBottomRow)},
    {OnLastModifiedButton, kStrLastModifiedButton, kValueText, kWidgetButton, kBottomRow,
     kLastModifiedButton, View(kLastModifiedButton)},
    {nullptr, 0, 0, kWidgetImage, kBottomRow, kBottomDivider, View(kBottomDivider)},
    {OnQxModeButton, kStrQxModeButton, kValueText, kWidgetButton, kBottomRow, kQxModeButton,
     View(kQxModeButton)},
    {nullptr, 0, 0, kWidgetImage, kBottomRow, kBottomDivider, View(kBottomDivider)},
    {OnFaqButton, kStrSearchFaqButton, kValueText, kWidgetButton, kBottomRow, kFrameFaqButton,
     View(kFrameFaqButton)},
    {nullptr, 0, 0, kWidgetPageContainer, kFrameRoot, kFrameMonitorPanel, kViewMonitorPanel},
    {nullptr, 0, 0, kWidgetFlow, kFrameMonitorPanel, kMonitorHead, View(kMonitorHead)},
    {nullptr, 0, 0, kWidgetImage, kMonitorHead, kMonitorIcon, View(kMonitorIcon)},
    {nullptr, kStrHardwareMonitor, kValueText, kWidgetLabel, kMonitorHead, kMonitorTitle,
     View(kMonitorTitle)},
    {nullptr, 0, 0, kWidgetFlow, kFrameMonitorPanel, kFrameMonitorRows, kViewMonitorRows},
};
constexpr uint64_t kFrameRowCount = sizeof(gFrameRows) / sizeof(gFrameRows[0]);
static_assert(kFrameRowCount == 33);
uint64_t gFrameRowCount = kFrameRowCount;

constexpr LAYOUT_ROW R(uint32_t view, uint32_t key, uint32_t value) {
  return LayoutRow(view, key, value);
}
#define BOX(view, x, y, w, h) \
  R(view, kAttrX, x), R(view, kAttrY, y), R(view, kAttrWidth, w), R(view, kAttrHeight, h)
#define TEXT(view, size, colour) R(view, kAttrTextSize, size), R(view, kAttrForegroundColor, colour)
// A quiet button of the frame: grey text that turns to the accent with the focus, a hairline
// box under the pointer.
#define FRAME_BUTTON(view, w, h)                                                                 \
  BOX(view, 0, 0, w, h), TEXT(view, kTextSmall, kHint), R(view, kAttrTextColorFocused, kAccent), \
      R(view, kAttrTextColorHover, kValue), R(view, kAttrTextColorHoverFocused, kAccent),        \
      R(view, uint32_t{kAttrBorderColorFirst} + kRoleNormal, kTransparent),                      \
      R(view, uint32_t{kAttrBorderColorFirst} + kRoleFocused, kAccentDim),                       \
      R(view, uint32_t{kAttrBorderColorFirst} + kRoleHover, kHairline),                          \
      R(view, uint32_t{kAttrBorderColorFirst} + kRoleHoverFocused, kAccent),                     \
      R(view, uint32_t{kAttrFillColorFirst} + kRoleNormal, kTransparent),                        \
      R(view, uint32_t{kAttrFillColorFirst} + kRoleFocused, kPanelRaised),                       \
      R(view, uint32_t{kAttrFillColorFirst} + kRoleHover, kPanelRaised),                         \
      R(view, uint32_t{kAttrFillColorFirst} + kRoleHoverFocused, kPanelRaised),                  \
      LayoutViewEnd(view)

constexpr int32_t kPagesY = 81;
// Eight tabs share the strip's 749 pixels. A tab is as wide as its title, which keeps to one
// line up to this width: the longer titles of some languages would wrap at the usual width.
constexpr int32_t kTabSpacing = 5;
constexpr int32_t kTabMaximumTextWidth = 20 * kRhythm;
constexpr int32_t kPagesHeight = 607;
constexpr int32_t kPanelX = 844;
constexpr int32_t kPanelY = 80;
constexpr int32_t kPanelWidth = 180;
constexpr int32_t kPanelHeight = 608;
constexpr int32_t kBottomY = 708;
constexpr int32_t kVersionY = 738;
constexpr int32_t kFrameButtonWidth = 120;
constexpr int32_t kFrameButtonHeight = 18;
constexpr int32_t kBottomButtonWidth = 150;
constexpr int32_t kBottomButtonHeight = 26;
constexpr int32_t kMonitorHeadingHeight = 3 * kRhythm;
constexpr int32_t kMonitorLabelWidth = 11 * kRhythm;
constexpr int32_t kMonitorValueX = 2 * kRhythm + kMonitorLabelWidth;
constexpr int32_t kMonitorValueWidth = kPanelWidth - kMonitorValueX - 2 * kRhythm;

const LAYOUT_ROW kAdvancedFrameLayout[] = {
    BOX(View(kFrameRoot), 0, 0, 1024, 768),
    R(View(kFrameRoot), kAttrBackgroundColor, kBackdrop),
    LayoutViewEnd(View(kFrameRoot)),
    BOX(View(kOverlay), 0, 0, 1024, 768),
    LayoutViewEnd(View(kOverlay)),
    BOX(View(kBackgroundA), 0, 0, 1024, 768),
    R(View(kBackgroundA), kAttrBackgroundColor, kBackdrop),
    LayoutViewEnd(View(kBackgroundA)),
    BOX(View(kBackgroundB), 0, 0, 1024, 768),
    LayoutViewEnd(View(kBackgroundB)),
    BOX(View(kFrameBrandImage), 19, 15, 67, 14),
    LayoutViewEnd(View(kFrameBrandImage)),
    BOX(View(kTitleImage), 105, 14, 360, 19),
    LayoutViewEnd(View(kTitleImage)),
    BOX(View(kFrameVersionLine), 0, kVersionY, 1024, 3 * kRhythm),
    TEXT(View(kFrameVersionLine), kTextSmall, kHint),
    R(View(kFrameVersionLine), kAttrAlignment, 1),
    LayoutViewEnd(View(kFrameVersionLine)),
    BOX(View(kFramePages), 0, kPagesY, 1024, kPagesHeight),
    LayoutViewEnd(View(kFramePages)),
    BOX(kViewTabStrip, 44, 0, 749, frame::kTabHeight),
    R(kViewTabStrip, kAttrLayoutSpacing, kTabSpacing),
    // Moving along the tabs shows their pages.
    R(kViewTabStrip, kAttrActivateFocusedChild, 1),
    // The tab of the shown page keeps the accent while the focus is in the page.
    R(kViewTabStrip, kAttrShowMark, 1),
    LayoutViewEnd(kViewTabStrip),
    // One tab.
    BOX(kViewTab, 0, 0, frame::kTabWidth, frame::kTabHeight),
    TEXT(kViewTab, kTextBody, frame::kTabText),
    R(kViewTab, kAttrPaneFitContent, 1),
    R(kViewTab, kAttrMaximumTextWidth, kTabMaximumTextWidth),
    R(kViewTab, kAttrTextColorFocused, kAccent),
    R(kViewTab, kAttrTextColorHover, kValue),
    R(kViewTab, kAttrTextColorHoverFocused, kAccent),
    R(kViewTab, kAttrFocusPathTextColor, kAccent),
    R(kViewTab, uint32_t{kAttrBorderColorFirst} + kRoleNormal, kTransparent),
    R(kViewTab, uint32_t{kAttrBorderColorFirst} + kRoleFocused, kAccent),
    R(kViewTab, uint32_t{kAttrFillColorFirst} + kRoleNormal, kTransparent),
    R(kViewTab, uint32_t{kAttrFillColorFirst} + kRoleFocused, kPanel),
    R(kViewTab, uint32_t{kAttrFillColorFirst} + kRoleHover, kHoverRow),
    LayoutViewEnd(kViewTab),
    BOX(kViewPageArea, 0, 30, setup_page::kAreaWidth, setup_page::kAreaHeight),
    R(kViewPageArea, kAttrBackgroundColor, kPanel),
    LayoutViewEnd(kViewPageArea),
    BOX(View(kHelpIcon), 11, 518, 26, 26),
    LayoutViewEnd(View(kHelpIcon)),
    BOX(kViewHelpLine, 50, 514, 777, 9 * kRhythm),
    TEXT(kViewHelpLine, kTextSmall, kHint),
    LayoutViewEnd(kViewHelpLine),
    BOX(View(kFrameTopBar), 0, 0, 1024, frame::kTopBarHeight),
    R(View(kFrameTopBar), kAttrBackgroundColor, kPanel),
    LayoutViewEnd(View(kFrameTopBar)),
    BOX(View(kClockBox), kClockX, kClockY, kClockWidth, kClockHeight),
    LayoutViewEnd(View(kClockBox)),
    BOX(View(kClock), 0, 0, kClockWidth, kClockHeight),
    TEXT(View(kClock), kTextBody, kValue),
    R(View(kClock), kAttrTextColorFocused, kAccent),
    R(View(kClock), kAttrTextColorHover, kAccent),
    R(View(kClock), uint32_t{kAttrIconIdFirst} + kIconNormal, kImageClockButton),
    R(View(kClock), uint32_t{kAttrIconIdFirst} + kIconFocused, kImageClockButton),
    LayoutViewEnd(View(kClock)),
    BOX(View(kTopRule), 0, kTopRuleY, 1024, 1),
    R(View(kTopRule), kAttrBackgroundColor, kHairline),
    LayoutViewEnd(View(kTopRule)),
    BOX(View(kTopDivider), 198, 46, 1, 20),
    R(View(kTopDivider), kAttrBackgroundColor, kHairline),
    LayoutViewEnd(View(kTopDivider)),
    BOX(View(kButtonRow), 208, 46, 816, 20),
    R(View(kButtonRow), kAttrLayoutSpacing, kRhythm),
    LayoutViewEnd(View(kButtonRow)),
    FRAME_BUTTON(View(kFrameLanguageButton), kFrameButtonWidth, kFrameButtonHeight),
    FRAME_BUTTON(View(kQuickPicksButton), kFrameButtonWidth, kFrameButtonHeight),
    FRAME_BUTTON(View(kFanButton), kFrameButtonWidth, kFrameButtonHeight),
    FRAME_BUTTON(View(kHotKeysButton), kFrameButtonWidth, kFrameButtonHeight),
    BOX(View(kBottomRow), 0, kBottomY, 1024, 29),
    R(View(kBottomRow), kAttrFlowMode, 3),
    LayoutViewEnd(View(kBottomRow)),
    FRAME_BUTTON(View(kLastModifiedButton), kBottomButtonWidth, kBottomButtonHeight),
    FRAME_BUTTON(View(kQxModeButton), kBottomButtonWidth, kBottomButtonHeight),
    FRAME_BUTTON(View(kFrameFaqButton), kBottomButtonWidth, kBottomButtonHeight),
    BOX(View(kBottomDivider), 0, 2, 1, 24),
    R(View(kBottomDivider), kAttrBackgroundColor, kHairline),
    LayoutViewEnd(View(kBottomDivider)),
    BOX(kViewMonitorPanel, kPanelX, kPanelY, kPanelWidth, kPanelHeight),
    R(kViewMonitorPanel, kAttrBackgroundColor, kPanel),
    LayoutViewEnd(kViewMonitorPanel),
    BOX(View(kMonitorHead), 0, 0, kPanelWidth, 4 * kRhythm),
    LayoutViewEnd(View(kMonitorHead)),
    BOX(View(kMonitorIcon), kRhythm, kRhythm, 2 * kRhythm, 2 * kRhythm),
    LayoutViewEnd(View(kMonitorIcon)),
    BOX(View(kMonitorTitle), 4 * kRhythm, 0, kPanelWidth - 5 * kRhythm, 4 * kRhythm),
    TEXT(View(kMonitorTitle), kTextBody, kAccent),
    LayoutViewEnd(View(kMonitorTitle)),
    BOX(kViewMonitorRows, 0, 5 * kRhythm, kPanelWidth, kPanelHeight - 5 * kRhythm),
    LayoutViewEnd(kViewMonitorRows),
    // The monitor's groups: a heading, then label and value rows.
    BOX(kViewMonitorHeader, 0, 0, kPanelWidth, kMonitorHeadingHeight),
    LayoutViewEnd(kViewMonitorHeader),
    BOX(kViewMonitorHeaderText, 2 * kRhythm, 0, kPanelWidth - 3 * kRhythm, kMonitorHeadingHeight),
    TEXT(kViewMonitorHeaderText, kTextBody, kAccent),
    LayoutViewEnd(kViewMonitorHeaderText),
    BOX(kViewMonitorRow, 0, 0, kPanelWidth, frame::kMonitorRowHeight),
    LayoutViewEnd(kViewMonitorRow),
    BOX(kViewMonitorLastRow, 0, 0, kPanelWidth, frame::kMonitorRowHeight),
    LayoutViewEnd(kViewMonitorLastRow),
    BOX(kViewMonitorLabel, 2 * kRhythm, 0, kMonitorLabelWidth, frame::kMonitorRowHeight),
    TEXT(kViewMonitorLabel, kTextSmall, kHint),
    LayoutViewEnd(kViewMonitorLabel),
    BOX(kViewMonitorLastLabel, 2 * kRhythm, 0, kMonitorLabelWidth, frame::kMonitorRowHeight),
    TEXT(kViewMonitorLastLabel, kTextSmall, kHint),
    LayoutViewEnd(kViewMonitorLastLabel),
    BOX(kViewMonitorValue, kMonitorValueX, 0, kMonitorValueWidth, frame::kMonitorRowHeight),
    TEXT(kViewMonitorValue, kTextSmall, kValue),
    R(kViewMonitorValue, kAttrAlignment, 2),
    LayoutViewEnd(kViewMonitorValue),
    BOX(kViewMonitorLastValue, kMonitorValueX, 0, kMonitorValueWidth, frame::kMonitorRowHeight),
    TEXT(kViewMonitorLastValue, kTextSmall, kValue),
    R(kViewMonitorLastValue, kAttrAlignment, 2),
    LayoutViewEnd(kViewMonitorLastValue),
    BOX(kViewMonitorRule, 2 * kRhythm, kRhythm / 2, kPanelWidth - 4 * kRhythm, 1),
    R(kViewMonitorRule, kAttrBackgroundColor, kHairline),
    LayoutViewEnd(kViewMonitorRule),
    LayoutTableEnd(),
};

uint32_t FrameItemCode(const WINDOW_CONTROL_ROW& row) {
  switch (row.own_id) {
    case kFramePages:
      return kCodePage;
    case kFrameTabStrip:
      return kCodeTabStrip;
    case kFramePageArea:
      return kCodePage;
    case kFrameMonitorPanel:
      return kCodeTimedPanel;
    case kClock:
    case kLastModifiedButton:
    case kQxModeButton:
      return kCodeTokenButton;
    case kFrameLanguageButton:
    case kQuickPicksButton:
    case kFanButton:
    case kHotKeysButton:
    case kFrameFaqButton:
      return kCodeHoverButton;
    default:
      return row.token != 0 ? kCodeTokenLabel : 0;
  }
}

}  // namespace

const LAYOUT_ROW* AdvancedFrameLayout() { return kAdvancedFrameLayout; }

EFI_STATUS BuildAdvancedFrame() {
  if (gSetupByte453 != 0) {
    const uint32_t brand = kFrameBrandImage;
    RemoveWindowRow(gFrameRows, &gFrameRowCount, &brand);
  }
  const WINDOW_TABLE table = {gFrameRows, static_cast<UINTN>(gFrameRowCount), kAdvancedFrameLayout};
  const WINDOW_BUILD_RULES rules = {kCodePageArea, true, FrameItemCode};
  gMainPagesRoot = BuildWindowTree(table, rules);
  if (gMainPagesRoot == nullptr) return EFI_OUT_OF_RESOURCES;
  // The page container takes ESC and the timer tick of the pages; the tab strip and the page
  // area are containers that hold what the pages add.
  if (ITEM_NODE* pages = FindNodeByOwnId(gMainPagesRoot, kFramePages)) pages->callback_flag = 1;
  return EFI_SUCCESS;
}

// ---- Tabs --------------------------------------------------------------------------------

namespace {

ITEM_NODE* NewTab(PAGE_RECORD* page) {
  auto* node = static_cast<ITEM_NODE*>(AllocZeroedBuffer(sizeof(ITEM_NODE)));
  auto* record = static_cast<ITEM_RECORD*>(AllocZeroedBuffer(sizeof(ITEM_RECORD)));
  auto* data = static_cast<TAB_DATA*>(AllocZeroedBuffer(sizeof(TAB_DATA)));
  if (node == nullptr || record == nullptr || data == nullptr) {
    FreePoolBuffer(node);
    FreePoolBuffer(record);
    FreePoolBuffer(data);
    return nullptr;
  }
  data->item.on_event = OnTabActivatedCallback;
  data->form_id = page->form_id;
  if (const EFI_GUID* guid = PageFormSetGuid(page)) data->formset = *guid;
  data->shown_page = page->page_id;
  data->own_page = page->page_id;
  data->parent_page = page->parent_page;
  record->kind = kItemWindow;
  record->code = kCodePageTitleLink;
  record->data = data;
  record->page_number = page->page_id;
  record->form_id = page->form_id;
  node->record = record;
  node->value_type = kValueText;
  node->type_code = kWidgetButton;
  node->own_id = kFrameTab;
  node->view_id = kViewTab;
  node->callback_flag = 1;
  node->update_level = kUpdateLayout;
  return node;
}

}  // namespace

void BuildAdvancedTabs() {
  ITEM_NODE* strip = FindNodeByOwnId(gMainPagesRoot, kFrameTabStrip);
  if (strip == nullptr) return;
  gTabGroupKey = 0;
  for (UINTN index = 0;; ++index) {
    PAGE_RECORD* page = nullptr;
    if (GetPageRecord(index, &page) != EFI_SUCCESS) break;
    if (page->hii_handle == kFormSetAbsent || page->hii_handle == kFormSetWithdrawn) continue;
    if (page->form_id == kFormGroup) {
      gTabGroupKey = page->page_id;
      continue;
    }
    if ((page->parent_page != gTabGroupKey && page->parent_page != 0) ||
        (page->flags & kPageNotListed) != 0) {
      continue;
    }
    if (page->form_id == kFormHidden) continue;
    if (ITEM_NODE* tab = NewTab(page)) AppendChildNode(strip, tab);
  }
  ApplyLayoutTable(strip, kAdvancedFrameLayout);
}

void FreeTabNodes(ITEM_NODE* strip) {
  if (strip == nullptr) return;
  ITEM_NODE* tab = strip->first_child;
  while (tab != nullptr) {
    ITEM_NODE* next = tab->next;
    RemoveChildNode(strip, tab);
    FreeAttributeList(&tab->attributes);
    if (tab->record != kNoRecord) {
      FreePoolBuffer(tab->record->data);
      FreePoolBuffer(tab->record->text);
      FreePoolBuffer(tab->record);
    }
    FreePoolBuffer(tab);
    tab = next;
  }
}
