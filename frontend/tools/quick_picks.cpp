#include "frontend/tools/quick_picks.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "browser/engine/browser_action.h"
#include "browser/engine/condition_lookup.h"
#include "browser/engine/hii_string.h"
#include "browser/engine/setup_data.h"
#include "browser/lib/firmware_services.h"
#include "browser/lib/pool.h"
#include "browser/lib/variables.h"
#include "browser/text/text_measure.h"
#include "frontend/dialog_look.h"
#include "frontend/front_end_state.h"
#include "frontend/hii_format.h"
#include "frontend/item_events.h"
#include "frontend/node_refresh.h"
#include "frontend/node_widgets.h"
#include "frontend/pages/advanced_mode.h"
#include "frontend/pages/hover_texts.h"
#include "frontend/pages/setup_page_builder.h"
#include "frontend/pages/setup_page_layout.h"
#include "frontend/password_dialog.h"
#include "frontend/string_tokens.h"
#include "frontend/theme.h"
#include "frontend/window_stack.h"
#include "gui/framework/application.h"
#include "gui/framework/deferred_update_list.h"
#include "gui/framework/notification_code.h"
#include "gui/framework/redraw_manager.h"
#include "gui/framework/root_element.h"
#include "gui/framework/setup_value_text.h"
#include "gui/framework/tooltip.h"
#include "gui/framework/view.h"
#include "gui/widgets/item_button.h"
#include "gui/widgets/tree_node_container.h"
#include "gui/widgets/vertical_list_container.h"
#include "uefi/system_table.h"

QPICK_ENTRY* gQuickPicks = nullptr;
UINTN gQuickPickCount = 0;
bool gQuickPicksChanged = true;
ITEM_NODE* gQuickPicksRoot = nullptr;
bool gTreeExpanded = false;
ITEM_RECORD* gCurrentPageButton = nullptr;
bool gQuickPicksNavigation = false;
uint8_t gQuickPicksStep = kQuickPicksStepDeeper;
uint8_t gQuickPicksDepth = 0;

namespace {

// A built-in favourite: the prompt token of the control and the form id of its page.
struct DEFAULT_QUICK_PICK {
  uint16_t prompt_token;
  uint16_t form_id;
};
constexpr DEFAULT_QUICK_PICK kDefaultQuickPicks[] = {
    {1943, 10009}, {1985, 10009}, {1807, 10009}, {1811, 10009}, {1810, 10009}, {1814, 10009},
    {1817, 10009}, {1906, 10009}, {195, 10038},  {499, 10010},  {2822, 10010}, {39, 10015},
    {2274, 10015}, {37, 10082},   {1742, 10082}, {1188, 10015},
};

// Whether a stored list was looked for in this boot, and what was found.
enum StoredListState : uint8_t {
  kStoredListUntested = 0,
  kStoredListAbsent = 1,
  kStoredListPresent = 2,
};
StoredListState gStoredListState = kStoredListUntested;
bool gRestoringDefaults = false;
bool gLoaded = false;

constexpr uint32_t kClearedAttributes = EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS;
constexpr uint32_t kListAttributes =
    EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;

void WriteCleared(uint8_t value) {
  gRuntimeServices->set_variable(const_cast<CHAR16*>(kQuickPicksClearedVariable),
                                 const_cast<EFI_GUID*>(&kSetupUtilityVariableGuid),
                                 kClearedAttributes, sizeof(value), &value);
}

bool StoredListExists() {
  UINTN size = 0;
  const EFI_STATUS status = gRuntimeServices->get_variable(
      const_cast<CHAR16*>(kQuickPicksVariable), const_cast<EFI_GUID*>(&kSetupUtilityVariableGuid),
      nullptr, &size, nullptr);
  return status == EFI_BUFFER_TOO_SMALL;
}

CONTROL_RECORD* ControlAt(const PAGE_RECORD& page, UINTN index) {
  return reinterpret_cast<CONTROL_RECORD*>(gSetupTables.control_area +
                                           page.ControlOffsets()[index]);
}

bool IsNeverShown(const CONTROL_RECORD* control) {
  const VARIABLE_KEYED_RECORD* list = nullptr;
  return GetConditionVariable(control, &list) == kDynamicTemplateValue;
}

// The pages that the defaults are looked for on.
bool TakesDefaults(const PAGE_RECORD* page) {
  if (page->hii_handle == kFormSetAbsent || page->control_count == 0) return false;
  if (page->form_id == kFormHidden || page->form_id == kFormGroup) return false;
  if (page->form_id == kFormOnePage && !gShowFormOnePage) {
    const EFI_GUID* guid = PageFormSetGuid(page);
    if (guid != nullptr && std::memcmp(guid, &kOnePageFormSetGuid, sizeof(EFI_GUID)) == 0) {
      return false;
    }
  }
  return true;
}

bool IsDefault(const PAGE_RECORD& page, const CONTROL_RECORD& control) {
  for (const DEFAULT_QUICK_PICK& row : kDefaultQuickPicks) {
    if (row.form_id == page.form_id && row.prompt_token == control.prompt_token) return true;
  }
  return false;
}

// The list's room in entries; it grows by a step whenever an entry finds no room.
UINTN gQuickPickCapacity = 0;
constexpr UINTN kQuickPickGrowth = 100;

bool Same(const QPICK_ENTRY& a, const QPICK_ENTRY& b) {
  return a.first_key == b.first_key && a.second_key == b.second_key && a.form_id == b.form_id;
}

bool Contains(const QPICK_ENTRY& entry) {
  return std::any_of(gQuickPicks, gQuickPicks + gQuickPickCount,
                     [&](const QPICK_ENTRY& other) { return Same(other, entry); });
}

bool Reserve(UINTN count) {
  if (count <= gQuickPickCapacity) return true;
  const UINTN capacity = count + kQuickPickGrowth;
  void* grown = ReallocPool(gQuickPicks, gQuickPickCapacity * sizeof(QPICK_ENTRY),
                            capacity * sizeof(QPICK_ENTRY));
  if (grown == nullptr) return false;
  gQuickPicks = static_cast<QPICK_ENTRY*>(grown);
  gQuickPickCapacity = capacity;
  return true;
}

bool Append(const QPICK_ENTRY& entry) {
  if (!Reserve(gQuickPickCount + 1)) return false;
  gQuickPicks[gQuickPickCount++] = entry;
  return true;
}

}  // namespace

QPICK_ENTRY QuickPickOf(const PAGE_RECORD& page, const CONTROL_RECORD& control) {
  const FOCUS_KEYS keys = ControlFocusKeys(&control);
  return {keys.first, keys.second, page.form_id};
}

void AddDefaultQuickPicks() {
  if (gStoredListState == kStoredListPresent && !gRestoringDefaults) return;
  if (gStoredListState == kStoredListUntested) {
    if (StoredListExists()) {
      gStoredListState = kStoredListPresent;
      if (!gRestoringDefaults) return;
    } else {
      gStoredListState = kStoredListAbsent;
      gQuickPickCount = 0;
    }
  }
  PAGE_RECORD* page = nullptr;
  for (UINTN index = 0; GetPageRecord(index, &page) == EFI_SUCCESS; ++index) {
    if (!TakesDefaults(page)) continue;
    for (UINTN i = 0; i < page->control_count; ++i) {
      if (gQuickPickCount >= kDefaultQuickPicksLimit) return;
      const CONTROL_RECORD* control = ControlAt(*page, i);
      if (IsNeverShown(control) || !IsDefault(*page, *control)) continue;
      const QPICK_ENTRY entry = QuickPickOf(*page, *control);
      if (!Contains(entry) && !Append(entry)) return;
    }
  }
  gQuickPicksChanged = true;
}

void LoadQuickPicks() {
  if (!gLoaded) {
    gLoaded = true;
    UINTN size = 0;
    void* stored =
        ReadNvramVariable(kQuickPicksVariable, &kSetupUtilityVariableGuid, nullptr, &size);
    if (stored != nullptr) {
      // A stored list replaces whatever the defaults put in; a partial entry at the end is cut.
      const UINTN count = size / sizeof(QPICK_ENTRY);
      // A list shorter than one entry leaves none, and no buffer to copy into.
      if (count != 0 && Reserve(count)) {
        std::memcpy(gQuickPicks, stored, count * sizeof(QPICK_ENTRY));
        gQuickPickCount = count;
      }
      FreePoolBuffer(stored);
    }
  }
  // The window is built anew at each run's first entry: the engine's tables are new.
  BuildSetupTreeMap();
  if (PAGE_RECORD* group = FindPageRecord(kFormGroup)) {
    BuildSetupTreePages(group->page_id, group->page_id + 1);
  }
  if (PAGE_RECORD* main = FindPageRecord(kFormMain)) {
    BuildSetupTreePages(main->page_id, main->page_id + 1);
  }
  BuildQuickPicksList();
  gQuickPicksChanged = true;
}

bool AddQuickPickEntry(const QPICK_ENTRY& entry) {
  if (Contains(entry) || !Append(entry)) return false;
  gQuickPicksChanged = true;
  WriteCleared(0);
  return true;
}

bool RemoveQuickPickEntry(const QPICK_ENTRY& entry) {
  QPICK_ENTRY* end = gQuickPicks + gQuickPickCount;
  QPICK_ENTRY* found =
      std::find_if(gQuickPicks, end, [&](const QPICK_ENTRY& other) { return Same(other, entry); });
  if (found == end) return false;
  // The following entries move up over the gap.
  std::copy(found + 1, end, found);
  --gQuickPickCount;
  gQuickPicksChanged = true;
  return true;
}

bool FindQuickPickControl(const QPICK_ENTRY& entry, PAGE_RECORD** page_out,
                          CONTROL_RECORD** control_out) {
  PAGE_RECORD* page = FindPageRecord(entry.form_id);
  if (page == nullptr) return false;
  for (UINTN i = 0; i < page->control_count; ++i) {
    CONTROL_RECORD* control = ControlAt(*page, i);
    const FOCUS_KEYS keys = ControlFocusKeys(control);
    if (keys.first != entry.first_key || keys.second != entry.second_key) continue;
    if (IsNeverShown(control)) return false;
    *page_out = page;
    *control_out = control;
    return true;
  }
  return false;
}

EFI_STATUS SaveQuickPicks() {
  if (!gLoaded) return EFI_SUCCESS;
  return gRuntimeServices->set_variable(
      const_cast<CHAR16*>(kQuickPicksVariable), const_cast<EFI_GUID*>(&kSetupUtilityVariableGuid),
      kListAttributes, gQuickPickCount * sizeof(QPICK_ENTRY), gQuickPicks);
}

// ---- The tree-map window -------------------------------------------------------------------

namespace {

using namespace dialog_look;
using namespace theme;

// Own ids and view ids of the rows, as the window's table gives them.
enum TreeMapRow : uint32_t {
  kRowBackground = 36865,
  kRowTreeGround = 36866,
  kRowListGround = 36867,
  kRowMapHeading = 36868,
  kRowListHeading = 36869,
  kRowPageButtonArea = 36870,
  kRowTreeButtons = 36876,
  kRowPageUp = 36878,
  kRowPageDown = 36879,
  kRowToggleLabel = 36881,
  kRowFavouritesArea = 36874,
  kRowBottomButtons = 36887,
  kRowRecoverDefault = 36889,
  kRowDeleteAll = 36890,
  kRowExit = 36891,
};
enum TreeMapView : uint32_t {
  kViewRoot = 38912,
  kViewBackground = 38913,
  kViewTreeGround = 38914,
  kViewListGround = 38915,
  kViewMapHeading = 38916,
  kViewListHeading = 38917,
  kViewPageButtonArea = 38918,
  kViewPageButtons = 38919,
  kViewPageButton = 38920,
  kViewPageTrees = 38921,
  kViewFavouritesArea = 38923,
  kViewFavourites = 38924,
  kViewFavourite = 38925,
  kViewTreeButtons = 38926,
  kViewPageUp = 38928,
  kViewPageDown = 38929,
  kViewToggle = 38930,
  kViewToggleLabel = 38931,
  kViewToggleCollapse = 38932,  // the toggle while the tree is expanded
  kViewBottomButtons = 38937,
  kViewHelp = 38938,
  kViewRecoverDefault = 38939,
  kViewDeleteAll = 38940,
  kViewExit = 38941,
  kViewSubmenuItem = 38942,
  kViewControlItem = 38943,
};

constexpr uint32_t kImageBackground = 16384;
constexpr uint32_t kImageExpand = 522;    // normal, focused, hovered
constexpr uint32_t kImageCollapse = 525;  // the same for "collapse all"
constexpr uint16_t kNoHelp = 0xFFFF;
constexpr int32_t kLineLabel = 4 * kRhythm;
// Pages of the setup form set that the map leaves out, and submenus it does not open.
constexpr uint16_t kUnexpandedForms[] = {10025, 10022, 10023, 10024, 10039,
                                         10074, 10251, 10027, 10028};
// How deep submenus are opened below a page, whatever the forms link to.
constexpr UINTN kTreeDepthLimit = 8;

EFI_STATUS Nothing(ITEM_RECORD*, INTN) { return EFI_SUCCESS; }
EFI_STATUS CloseTreeMap(ITEM_RECORD*, INTN) {
  HideHoverText();
  ShowReturnTree();
  return EFI_SUCCESS;
}

#define ROW(callback, token, type, parent, own, view) \
  { callback, token, kValueText, type, parent, own, view }

const WINDOW_CONTROL_ROW kTreeMapRows[] = {
    {Nothing, 0, 0, kWidgetPageContainer, 0, kQuickPicksRootId, kViewRoot},
    ROW(nullptr, 0, kWidgetImage, kQuickPicksRootId, kRowBackground, kViewBackground),
    ROW(nullptr, 0, kWidgetImage, kQuickPicksRootId, kRowTreeGround, kViewTreeGround),
    ROW(nullptr, 0, kWidgetImage, kQuickPicksRootId, kRowListGround, kViewListGround),
    ROW(nullptr, kStrSetupTreeMapTitle, kWidgetLabel, kQuickPicksRootId, kRowMapHeading,
        kViewMapHeading),
    ROW(nullptr, kStrQuickPicksHeading, kWidgetLabel, kQuickPicksRootId, kRowListHeading,
        kViewListHeading),
    ROW(nullptr, 0, kWidgetPageContainer, kQuickPicksRootId, kRowPageButtonArea,
        kViewPageButtonArea),
    ROW(nullptr, 0, kWidgetVerticalList, kRowPageButtonArea, kQuickPicksPageButtons,
        kViewPageButtons),
    ROW(nullptr, 0, kWidgetPageContainer, kQuickPicksRootId, kQuickPicksPageTrees, kViewPageTrees),
    ROW(nullptr, 0, kWidgetPageContainer, kQuickPicksRootId, kRowTreeButtons, kViewTreeButtons),
    ROW(QuickPicksTreePageUp, kStrTreePageUp, kWidgetButton, kRowTreeButtons, kRowPageUp,
        kViewPageUp),
    ROW(QuickPicksTreePageDown, kStrTreePageDown, kWidgetButton, kRowTreeButtons, kRowPageDown,
        kViewPageDown),
    ROW(ToggleQuickPicksTree, 0, kWidgetButton, kRowTreeButtons, kQuickPicksToggleButton,
        kViewToggle),
    ROW(nullptr, kStrExpandAll, kWidgetLabel, kRowTreeButtons, kRowToggleLabel, kViewToggleLabel),
    ROW(nullptr, 0, kWidgetPageContainer, kQuickPicksRootId, kRowFavouritesArea,
        kViewFavouritesArea),
    ROW(nullptr, 0, kWidgetVerticalList, kRowFavouritesArea, kQuickPicksFavourites,
        kViewFavourites),
    ROW(nullptr, 0, kWidgetPageContainer, kQuickPicksRootId, kRowBottomButtons, kViewBottomButtons),
    ROW(RecoverDefaultQuickPicks, kStrRecoverDefault, kWidgetButton, kRowBottomButtons,
        kRowRecoverDefault, kViewRecoverDefault),
    ROW(DeleteAllQuickPicks, kStrDeleteAll, kWidgetButton, kRowBottomButtons, kRowDeleteAll,
        kViewDeleteAll),
    ROW(CloseTreeMap, kStrExitEscButton, kWidgetButton, kRowBottomButtons, kRowExit, kViewExit),
    ROW(nullptr, kStrQuickPicksHelp, kWidgetLabel, kQuickPicksRootId, kQuickPicksHelpLabel,
        kViewHelp),
};
#undef ROW

// The look: two panels on the board's ground, the tree in the left one beside its page
// buttons, the favourites in the right one, the buttons under them and the help along the foot.
constexpr int32_t kMargin = 5 * kRhythm;
constexpr int32_t kTop = 10 * kRhythm;
constexpr int32_t kPanelHeight = 68 * kRhythm;
constexpr int32_t kTreePanelX = kMargin;
constexpr int32_t kTreePanelWidth = 68 * kRhythm;
constexpr int32_t kPageButtonWidth = 22 * kRhythm;
constexpr int32_t kPageButtonHeight = 4 * kRhythm;
constexpr int32_t kTreeX = kTreePanelX + kPageButtonWidth + 3 * kRhythm;
constexpr int32_t kTreeWidth = kTreePanelX + kTreePanelWidth - kTreeX - kRhythm;
constexpr int32_t kTreeHeight = kPanelHeight - 8 * kRhythm;
constexpr int32_t kListPanelX = kTreePanelX + kTreePanelWidth + 2 * kRhythm;
constexpr int32_t kListPanelWidth = 1024 - kMargin - kListPanelX;
constexpr int32_t kFavouriteHeight = 3 * kRhythm;
constexpr int32_t kButtonsY = kTop + kPanelHeight + 2 * kRhythm;
constexpr int32_t kHelpY = kButtonsY + 6 * kRhythm;
constexpr int32_t kSmallButton = 5 * kRhythm;
constexpr int32_t kToggleWidth = 110;
// The buttons under the panels, at the right: wide enough for their longest translation.
constexpr int32_t kWideButton = 26 * kRhythm;
constexpr int32_t kNarrowButton = 20 * kRhythm;
constexpr int32_t kBottomWidth = kWideButton + 2 * kNarrowButton + 2 * kRhythm;
constexpr int32_t kBottomX = 1024 - kMargin - kBottomWidth;
constexpr uint32_t kAlignTop = 0;
constexpr int32_t kToggleHeight = 28;

constexpr std::array<LAYOUT_ROW, 10> Panel(uint32_t view, int32_t x, int32_t y, int32_t width,
                                           int32_t height) {
  return {LayoutRow(view, kAttrX, static_cast<uint32_t>(x)),
          LayoutRow(view, kAttrY, static_cast<uint32_t>(y)),
          LayoutRow(view, kAttrWidth, static_cast<uint32_t>(width)),
          LayoutRow(view, kAttrHeight, static_cast<uint32_t>(height)),
          LayoutRow(view, kAttrBackgroundColor, kPanel),
          LayoutRow(view, kAttrBorderColorFirst, kHairline),
          LayoutRow(view, kAttrFillColorFirst, kPanel),
          LayoutRow(view, kAttrDrawFrame, 1),
          LayoutRow(view, kAttrDrawFill, 1),
          LayoutViewEnd(view)};
}

// "expand all" and "collapse all": the button's three pictures beside the page buttons.
constexpr int32_t kToggleX = 2 * (kSmallButton + kRhythm);
constexpr std::array<LAYOUT_ROW, 8> Toggle(uint32_t view, uint32_t first_image) {
  return {LayoutRow(view, kAttrX, kToggleX),
          LayoutRow(view, kAttrY, (kSmallButton - kToggleHeight) / 2),
          LayoutRow(view, kAttrWidth, kToggleWidth),
          LayoutRow(view, kAttrHeight, kToggleHeight),
          LayoutRow(view, kAttrImageIdNormal, first_image),
          LayoutRow(view, kAttrImageIdFocused, first_image + 1),
          LayoutRow(view, kAttrImageIdHover, first_image + 2),
          LayoutViewEnd(view)};
}

constexpr std::array<LAYOUT_ROW, 2> Centred(uint32_t view) {
  return {LayoutRow(view, kAttrVerticalAlignment, kCentred), LayoutViewEnd(view)};
}

// A button whose text keeps to one line.
constexpr auto OneLine(uint32_t view, int32_t x, int32_t width) {
  return Join(
      Open(Button(view, x, 0, width)),
      std::array<LAYOUT_ROW, 2>{LayoutRow(view, kAttrTextFitHeightOnly, 1), LayoutViewEnd(view)});
}

// A favourite: its name a rhythm in from the left of a quiet row that lights when focused or
// pointed at; its right end removes it.
constexpr std::array<LAYOUT_ROW, 15> Favourite(uint32_t view) {
  return {LayoutRow(view, kAttrWidth, static_cast<uint32_t>(kListPanelWidth - 4 * kRhythm)),
          LayoutRow(view, kAttrHeight, kFavouriteHeight),
          LayoutRow(view, kAttrBackgroundColor, kPanel),
          LayoutRow(view, kAttrBackgroundFocused, kFocusRow),
          LayoutRow(view, kAttrBackgroundHover, kHoverRow),
          LayoutRow(view, kAttrBackgroundHoverFocused, kFocusRow),
          LayoutRow(view, kAttrForegroundColor, kValue),
          LayoutRow(view, kAttrTextColorFocused, kAccent),
          LayoutRow(view, kAttrTextColorHover, kAccent),
          LayoutRow(view, kAttrTextColorHoverFocused, kAccent),
          LayoutRow(view, kAttrTextSize, kTextBody), LayoutRow(view, kAttrFocusable, 1),
          LayoutRow(view, kAttrTextInset, kRhythm + kRhythm / 2),
          // The label measures itself from its top, a little below the row's.
          LayoutRow(view, kAttrVerticalAlignment, kAlignTop), LayoutViewEnd(view)};
}

// A row of the tree: its label a rhythm in, the header the tree's own height, children indented.
constexpr std::array<LAYOUT_ROW, 9> TreeItem(uint32_t view, bool expandable) {
  return {LayoutRow(view, kAttrWidth, static_cast<uint32_t>(kTreeWidth - 2 * kRhythm)),
          LayoutRow(view, kAttrFitHeight, 1),
          LayoutRow(view, kAttrForegroundColor, expandable ? kAccent : kValue),
          LayoutRow(view, kAttrTextSize, kTextBody),
          LayoutRow(view, kAttrFocusable, 1),
          LayoutRow(view, kAttrOrientation, 2 * kRhythm),  // the items' indent
          LayoutRow(view, kAttrVerticalAlignment, kCentred),
          LayoutRow(view, kAttrExpandable, expandable ? 1 : 0),
          LayoutViewEnd(view)};
}

constexpr auto kTreeMapLayout = Join(
    Join(Open(Root(kViewRoot)),
         std::array<LAYOUT_ROW, 2>{LayoutRow(kViewRoot, kAttrBackgroundColor, kBackdrop),
                                   LayoutViewEnd(kViewRoot)}),
    dialog_look::Picture(kViewBackground, 0, 0, kScreenWidth, kRootHeight, kImageBackground),
    Panel(kViewTreeGround, kTreePanelX, kTop, kTreePanelWidth, kPanelHeight),
    Panel(kViewListGround, kListPanelX, kTop, kListPanelWidth, kPanelHeight),
    Title(kViewMapHeading, kTreePanelX, 4 * kRhythm, kTreePanelWidth),
    Title(kViewListHeading, kListPanelX, 4 * kRhythm, kListPanelWidth),
    Frame(kViewPageButtonArea, kTreePanelX + kRhythm, kTop + kRhythm, kPageButtonWidth,
          kPanelHeight - 2 * kRhythm),
    List(kViewPageButtons, 0, 0, kPageButtonWidth, kPanelHeight - 2 * kRhythm),
    Button(kViewPageButton, 0, 0, kPageButtonWidth, kPageButtonHeight),
    Frame(kViewPageTrees, kTreeX, kTop + kRhythm, kTreeWidth, kTreeHeight),
    List(kQuickPicksPageTreeView, 0, 0, kTreeWidth, kTreeHeight), TreeItem(kViewControlItem, false),
    TreeItem(kViewSubmenuItem, true),
    Frame(kViewTreeButtons, kTreeX, kTop + kTreeHeight + 2 * kRhythm, kTreeWidth, kSmallButton),
    Button(kViewPageUp, 0, 0, kSmallButton, kSmallButton),
    Button(kViewPageDown, kSmallButton + kRhythm, 0, kSmallButton, kSmallButton),
    Toggle(kViewToggle, kImageExpand), Toggle(kViewToggleCollapse, kImageCollapse),
    Open(Text(kViewToggleLabel, kToggleX + kToggleWidth + kRhythm, 0,
              kTreeWidth - kToggleX - kToggleWidth - kRhythm, kSmallButton, kHint, kTextBody)),
    Centred(kViewToggleLabel),
    Frame(kViewFavouritesArea, kListPanelX + kRhythm, kTop + kRhythm, kListPanelWidth - 2 * kRhythm,
          kPanelHeight - 2 * kRhythm),
    List(kViewFavourites, 0, 0, kListPanelWidth - 2 * kRhythm, kPanelHeight - 2 * kRhythm),
    Favourite(kViewFavourite),
    Frame(kViewBottomButtons, kBottomX, kButtonsY, kBottomWidth, kButtonHeight),
    OneLine(kViewRecoverDefault, 0, kWideButton),
    OneLine(kViewDeleteAll, kWideButton + kRhythm, kNarrowButton),
    OneLine(kViewExit, kWideButton + kNarrowButton + 2 * kRhythm, kNarrowButton),
    Text(kViewHelp, kMargin, kHelpY, 1024 - 2 * kMargin, 4 * kLineLabel / 2 * 2, kHint, kTextSmall),
    End());

uint32_t TreeMapCode(const WINDOW_CONTROL_ROW& row) {
  if (row.callback != nullptr) return kCodeTokenButton;
  return row.token != 0 ? kCodeTokenLabel : 0;
}

ITEM_NODE* RowNode(int32_t own_id) { return FindNodeByOwnId(gQuickPicksRoot, own_id); }

// A node of its own allocation, freed by FreeTreeMapNode.
ITEM_NODE* NewMapNode(uint32_t kind, uint32_t code, void* data, int32_t view_id, int32_t type) {
  auto* record = static_cast<ITEM_RECORD*>(AllocZeroedBuffer(sizeof(ITEM_RECORD)));
  auto* node = static_cast<ITEM_NODE*>(AllocZeroedBuffer(sizeof(ITEM_NODE)));
  if (record == nullptr || node == nullptr) {
    FreePoolBuffer(record);
    FreePoolBuffer(node);
    return nullptr;
  }
  record->kind = kind;
  record->code = code;
  record->data = data;
  node->record = record;
  node->value_type = kValueText;
  node->type_code = type;
  node->view_id = view_id;
  node->callback_flag = 1;
  node->update_level = kUpdateLayout;
  return node;
}

// Frees a node made at run time with its subtree; a page tree's record data is the engine's.
void FreeTreeMapNode(ITEM_NODE* node) {
  while (ITEM_NODE* child = node->first_child) {
    RemoveChildNode(node, child);
    FreeTreeMapNode(child);
  }
  FreeAttributeList(&node->attributes);
  if (node->record != nullptr && node->record != kNoRecord) {
    if (node->record->kind == kItemWindow) FreePoolBuffer(node->record->data);
    FreePoolBuffer(node->record->text);
    FreePoolBuffer(node->record);
  }
  FreePoolBuffer(node);
}

void FreeChildren(ITEM_NODE* parent) {
  if (parent == nullptr) return;
  while (ITEM_NODE* child = parent->first_child) {
    RemoveChildNode(parent, child);
    FreeTreeMapNode(child);
  }
}

void FreeTreeMap() {
  if (gQuickPicksRoot == nullptr) return;
  DestroyNodeWidgets(gQuickPicksRoot);
  FreeChildren(RowNode(kQuickPicksPageButtons));
  FreeChildren(RowNode(kQuickPicksPageTrees));
  FreeChildren(RowNode(kQuickPicksFavourites));
  FreeWindowTree(gQuickPicksRoot);
  gQuickPicksRoot = nullptr;
  gCurrentPageButton = nullptr;
  gTreeExpanded = false;
}

bool IsShown() { return gQuickPicksRoot != nullptr && ShownWindow() == gQuickPicksRoot; }

// Makes, binds and shows the widgets of nodes added while the window is shown.
void ShowAddedNodes(ITEM_NODE* node) {
  if (!IsShown() || node == nullptr) return;
  CreateNodeWidgets(node);
  BindOrRefreshNodeTree(node, kBind);
  RefreshNodeValues(node);
  ApplyNodeUpdates(gQuickPicksRoot);
}

bool OfSetupFormSet(const PAGE_RECORD* page) {
  const EFI_GUID* guid = PageFormSetGuid(page);
  return guid == nullptr || std::memcmp(guid, &kSetupFormSetGuid, sizeof(EFI_GUID)) == 0;
}

// The pages the map lists, with the group rule of the Advanced mode's tabs: a page of the group
// form opens a group; pages under another group, hidden pages and the favourites page are left
// out, as are pages of other form sets.
struct PAGE_WALK {
  uint16_t group = 0;
};
bool IsMapPage(const PAGE_RECORD* page, PAGE_WALK* walk) {
  if (page == nullptr || page->hii_handle == kFormSetAbsent) return false;
  if (!OfSetupFormSet(page)) return false;
  if (page->form_id == kFormGroup) {
    walk->group = page->page_id;
    return false;
  }
  if (page->form_id == kFormHidden || page->form_id == kFormFavourites) return false;
  if (page->parent_page != 0 && page->parent_page != walk->group) return false;
  return (page->flags & kPageNotListed) == 0;
}

bool IsSkippedControl(const CONTROL_RECORD* control) {
  const uint16_t type = control->control_type & kControlTypeMask;
  return IsNeverShown(control) || type == kControlLabel || type == kControlText ||
         type == kControlSubtitle || control->prompt_token == 0;
}

bool OpensInPlace(const PAGE_RECORD* page, const PAGE_RECORD* target) {
  if (target == nullptr || target == page || target->form_id == 0 ||
      target->form_id == kFormHidden) {
    return false;
  }
  return std::find(std::begin(kUnexpandedForms), std::end(kUnexpandedForms), target->form_id) ==
         std::end(kUnexpandedForms);
}

void AddControls(ITEM_NODE* parent, PAGE_RECORD* page, std::vector<const PAGE_RECORD*>* path) {
  path->push_back(page);
  for (UINTN i = 0; i < page->control_count; ++i) {
    CONTROL_RECORD* control = ControlAt(*page, i);
    if (IsSkippedControl(control)) continue;
    auto* data = static_cast<QUICK_PICK_ITEM*>(AllocZeroedBuffer(sizeof(QUICK_PICK_ITEM)));
    if (data == nullptr) break;
    data->token = control->prompt_token;
    data->control = control;
    data->on_line = OnSetupTreeItem;
    const bool submenu = (control->control_type & kControlTypeMask) == kControlSubmenu;
    ITEM_NODE* item = NewMapNode(kItemWindow, kCodeQuickPick, data,
                                 submenu ? kViewSubmenuItem : kViewControlItem, kWidgetTreeNode);
    if (item == nullptr) {
      FreePoolBuffer(data);
      break;
    }
    AppendChildNode(parent, item);
    if (!submenu) continue;
    PAGE_RECORD* target = nullptr;
    if (GetPageRecord(control->target_page_index, &target) != EFI_SUCCESS) continue;
    // Two forms that link to each other would open each other for ever.
    const bool on_path = std::find(path->begin(), path->end(), target) != path->end();
    if (on_path || path->size() >= kTreeDepthLimit || !OpensInPlace(page, target)) continue;
    data->expanded = true;
    AddControls(item, target, path);
  }
  path->pop_back();
}

ITEM_NODE* NewFavouriteNode(CONTROL_RECORD* control) {
  auto* data = static_cast<QUICK_PICK_ITEM*>(AllocZeroedBuffer(sizeof(QUICK_PICK_ITEM)));
  if (data == nullptr) return nullptr;
  data->token = control->prompt_token;
  data->control = control;
  data->on_line = OnQuickPickItem;
  ITEM_NODE* node =
      NewMapNode(kItemWindow, kCodeQuickPick, data, kViewFavourite, kWidgetToggleButton);
  if (node == nullptr) FreePoolBuffer(data);
  return node;
}

// The entry a tree item or favourite stands for.
bool EntryOf(const ITEM_RECORD* item, QPICK_ENTRY* entry) {
  if (item == nullptr || item == kNoRecord || item->code != kCodeQuickPick) return false;
  const auto* data = static_cast<const QUICK_PICK_ITEM*>(item->data);
  if (data == nullptr || data->control == nullptr) return false;
  PAGE_RECORD* page = nullptr;
  if (GetPageRecord(data->control->page_index, &page) != EFI_SUCCESS) return false;
  *entry = QuickPickOf(*page, *data->control);
  return true;
}

void RedrawFavourites() {
  if (CView* view = NodeView(RowNode(kRowFavouritesArea))) view->Invalidate();
}

// A favourite added below the shown part of the list scrolls up into view, whole.
void RevealFavourite(ITEM_NODE* node) {
  ITEM_NODE* list = RowNode(kQuickPicksFavourites);
  auto* widget = list != nullptr ? static_cast<CVerticalListContainer*>(list->widget) : nullptr;
  CView* view = NodeView(node);
  if (widget == nullptr || view == nullptr) return;
  // The list places its new row at the next flush.
  CDeferredUpdateList::GetInstance()->Flush();
  CView* viewport = widget->GetContentView();
  if (view->GetScreenY() + view->GetHeight() <= viewport->GetScreenY() + viewport->GetHeight()) {
    return;
  }
  widget->ScrollToItem(widget->GetContainerView(), view, viewport, 0, kScrollToEnd);
}

// Ticks the tree's rows whose controls are favourites, so that the user sees what adding would
// not change.
void MarkFavourites(ITEM_NODE* node) {
  for (ITEM_NODE* child = node != nullptr ? node->first_child : nullptr; child != nullptr;
       child = child->next) {
    QPICK_ENTRY entry;
    if (child->type_code == kWidgetTreeNode && child->widget != nullptr &&
        EntryOf(child->record, &entry)) {
      static_cast<CTreeNodeContainer*>(child->widget)->SetMarked(Contains(entry));
    }
    MarkFavourites(child);
  }
}
void MarkFavourites() { MarkFavourites(RowNode(kQuickPicksPageTrees)); }

// Whether the pointer stands over the favourites' panel.
bool PointerOverFavourites() {
  const CView* area = NodeView(RowNode(kRowFavouritesArea));
  if (area == nullptr || !area->IsVisible()) return false;
  const CApplication* application = CApplication::GetInstance();
  const int32_t x = application->GetPointerX() - area->GetScreenX();
  const int32_t y = application->GetPointerY() - area->GetScreenY();
  return x >= 0 && y >= 0 && x < area->GetWidth() && y < area->GetHeight();
}

// Goes to the page of a favourite's control, with the focus on its value.
void GoToSetting(const ITEM_RECORD* item) {
  const auto* data = static_cast<const QUICK_PICK_ITEM*>(item->data);
  CONTROL_RECORD* control = data->control;
  ShowReturnTree();
  PAGE_RECORD* page = nullptr;
  if (GetPageRecord(control->page_index, &page) != EFI_SUCCESS) return;
  PAGE_RECORD* top = page;
  for (UINTN steps = 0;
       top->parent_page != 0 && top->parent_page != gTabGroupKey && steps < kTreeDepthLimit * 4;
       ++steps) {
    PAGE_RECORD* parent = nullptr;
    if (GetPageRecord(top->parent_page, &parent) != EFI_SUCCESS) break;
    top = parent;
  }
  FocusTab(top->form_id);
  GoToPage(control->page_index);
  const FOCUS_KEYS keys = ControlFocusKeys(control);
  for (ITEM_NODE* row = FindNodeById(gCurrentPageNode, kStyleRow); row != nullptr;
       row = row->next) {
    if (row->record == nullptr || row->record == kNoRecord) continue;
    const auto* other = static_cast<const CONTROL_RECORD*>(row->record->data);
    if (other == nullptr || other->page_index != control->page_index) continue;
    const FOCUS_KEYS other_keys = ControlFocusKeys(other);
    if (other_keys.first != keys.first || other_keys.second != keys.second) continue;
    for (ITEM_NODE* child = row->first_child; child != nullptr; child = child->next) {
      if (child->record == nullptr || child->record == kNoRecord ||
          child->record->code != kCodeControlValue) {
        continue;
      }
      if (CView* view = NodeView(child)) {
        CApplication::GetInstance()->SetFocusView(view);
        CDeferredUpdateList::GetInstance()->Flush();
        view->PostNotify(kNotifyFocusSetByProgram);
      }
      return;
    }
  }
}

// Opens or closes every submenu of a page tree.
void ExpandTree(ITEM_NODE* node, bool expand) {
  for (ITEM_NODE* child = node->first_child; child != nullptr; child = child->next) {
    if (child->view_id == kViewSubmenuItem && child->widget != nullptr) {
      auto* item = static_cast<CTreeNodeContainer*>(child->widget);
      if (expand) {
        item->Expand();
      } else {
        item->Collapse();
      }
    }
    ExpandTree(child, expand);
  }
}

}  // namespace

void BuildSetupTreeMap() {
  FreeTreeMap();
  const WINDOW_TABLE table = {kTreeMapRows, std::size(kTreeMapRows), kTreeMapLayout.data()};
  gQuickPicksRoot = BuildWindowTree(table, {kCodeQuickPicksRoot, true, TreeMapCode});
  if (gQuickPicksRoot == nullptr) return;
  ITEM_NODE* buttons = RowNode(kQuickPicksPageButtons);
  PAGE_WALK walk;
  PAGE_RECORD* page = nullptr;
  for (UINTN index = 0; buttons != nullptr && GetPageRecord(index, &page) == EFI_SUCCESS; ++index) {
    if (!IsMapPage(page, &walk)) continue;
    auto* data = static_cast<TAB_DATA*>(AllocZeroedBuffer(sizeof(TAB_DATA)));
    if (data == nullptr) break;
    data->item.on_event = OnQuickPicksPageButton;
    data->form_id = page->form_id;
    if (const EFI_GUID* guid = PageFormSetGuid(page)) data->formset = *guid;
    data->own_page = page->page_id;
    ITEM_NODE* button =
        NewMapNode(kItemWindow, kCodePageTitleLink, data, kViewPageButton, kWidgetButton);
    if (button == nullptr) {
      FreePoolBuffer(data);
      break;
    }
    AppendChildNode(buttons, button);
  }
  ApplyLayoutTable(gQuickPicksRoot, kTreeMapLayout.data());
}

void BuildSetupTreePages(UINTN first, UINTN end) {
  ITEM_NODE* trees = RowNode(kQuickPicksPageTrees);
  if (trees == nullptr) return;
  PAGE_WALK walk;
  PAGE_RECORD* page = nullptr;
  // The group rule needs the pages before the range.
  for (UINTN index = 0; index < end && GetPageRecord(index, &page) == EFI_SUCCESS; ++index) {
    if (!IsMapPage(page, &walk) || index < first) continue;
    ITEM_NODE* tree = NewMapNode(kItemSetup, 0, page, kQuickPicksPageTreeView, kWidgetVerticalList);
    if (tree == nullptr) return;
    tree->record->page_number = page->page_id;
    tree->record->form_id = page->form_id;
    tree->callback_flag = 0;
    AppendChildNode(trees, tree);
    BuildSetupTreeControls(tree, page);
    ApplyLayoutTable(tree, kTreeMapLayout.data());
  }
}

void BuildSetupTreeControls(ITEM_NODE* parent, PAGE_RECORD* page) {
  std::vector<const PAGE_RECORD*> path;
  AddControls(parent, page, &path);
}

void BuildQuickPicksList() {
  ITEM_NODE* list = RowNode(kQuickPicksFavourites);
  if (list == nullptr) return;
  DestroyNodeWidgets(list);
  FreeChildren(list);
  // The widgets of the list go with its nodes; the list's own widget is made again.
  for (UINTN i = 0; i < gQuickPickCount; ++i) {
    const QPICK_ENTRY& entry = gQuickPicks[i];
    PAGE_RECORD* page = nullptr;
    CONTROL_RECORD* control = nullptr;
    if (!FindQuickPickControl(entry, &page, &control)) continue;
    ITEM_NODE* node = NewFavouriteNode(control);
    if (node == nullptr) break;
    AppendChildNode(list, node);
  }
  ApplyLayoutTable(list, kTreeMapLayout.data());
}

void RebuildQuickPicksList() {
  BuildQuickPicksList();
  ShowAddedNodes(RowNode(kRowFavouritesArea));
  RedrawFavourites();
}

ITEM_NODE* FindSetupTreePage(uint16_t form_id) {
  ITEM_NODE* trees = RowNode(kQuickPicksPageTrees);
  for (ITEM_NODE* tree = trees != nullptr ? trees->first_child : nullptr; tree != nullptr;
       tree = tree->next) {
    if (tree->record->form_id == form_id) return tree;
  }
  return nullptr;
}

ITEM_NODE* FindVisibleSetupTreePage() {
  ITEM_NODE* trees = RowNode(kQuickPicksPageTrees);
  for (ITEM_NODE* tree = trees != nullptr ? trees->first_child : nullptr; tree != nullptr;
       tree = tree->next) {
    CView* view = NodeView(tree);
    if (view != nullptr && view->IsVisible()) return tree;
  }
  return nullptr;
}

void ShowSetupTreePage(uint16_t form_id) {
  ITEM_NODE* trees = RowNode(kQuickPicksPageTrees);
  if (trees == nullptr) return;
  for (ITEM_NODE* tree = trees->first_child; tree != nullptr; tree = tree->next) {
    if (CView* view = NodeView(tree)) view->SetVisible(false);
  }
  ITEM_NODE* tree = FindSetupTreePage(form_id);
  if (tree == nullptr) {
    PAGE_RECORD* page = FindPageRecord(form_id);
    if (page == nullptr) return;
    BuildSetupTreePages(page->page_id, page->page_id + 1);
    tree = FindSetupTreePage(form_id);
    if (tree == nullptr) return;
  }
  if (tree->widget == nullptr && NodeView(trees) != nullptr) {
    CreateNodeWidgets(tree);
    BindOrRefreshNodeTree(tree, kBind);
    RefreshNodeValues(tree);
  }
  ApplyNodeUpdates(gQuickPicksRoot);
  MarkFavourites(tree);
  CView* view = NodeView(tree);
  if (view == nullptr) return;
  view->SetVisible(true);
  view->Invalidate();
  if (gTreeExpanded) ExpandTree(tree, true);
  if (CView* first = view->FindNextFocusable(view->GetFirstChild())) {
    CApplication::GetInstance()->SetFocusView(first);
  }
}

void OpenQuickPicks() {
  if (gQuickPicksRoot == nullptr || ShownWindow() != gMainPagesRoot) return;
  SetReturnWindow(gMainPagesRoot, gMainPagesFocus);
  RefreshNodeValues(gQuickPicksRoot);
  ShowNodeTree(gQuickPicksRoot, nullptr);
  ShowSetupTreePage(kFormMain);
}

EFI_STATUS OnQuickPicksButton(ITEM_RECORD*, INTN argument) {
  if (argument == kPointerLeft) {
    HideHoverText();
    return EFI_SUCCESS;
  }
  if (argument != kPointerEntered) {
    HideHoverText();
    OpenQuickPicks();
    return EFI_SUCCESS;
  }
  CView* cursor = CRedrawManager::GetInstance()->GetCursorView();
  auto* tooltip = static_cast<CTooltip*>(CRootElement::GetInstance()->GetTooltip());
  if (cursor == nullptr || tooltip == nullptr) return EFI_SUCCESS;
  const int32_t x = cursor->GetScreenX();
  const int32_t y = cursor->GetScreenY();
  const CRootElement* root = CRootElement::GetInstance();
  CView* view = tooltip->GetView();
  if (x + kHoverRoomX < root->GetScreenWidth() && y + kHoverRoomY < root->GetScreenHeight()) {
    view->SetPosition(x, y + kHoverTextDrop);
    view->SetWidth(kHoverTextWidth);
    view->SetHeight(kHoverTextHeight);
    CHAR16* text = GetHiiString(kEngineOwnPackage, kStrQuickPicksHover, nullptr);
    tooltip->SetText(text);
    FreePoolBuffer(text);
  }
  view->SetVisible(true);
  view->BringToFront();
  return EFI_SUCCESS;
}

EFI_STATUS OnQuickPicksPageButton(ITEM_RECORD* record, INTN) {
  const auto* data = static_cast<const TAB_DATA*>(record->data);
  ShowSetupTreePage(data->form_id);
  gCurrentPageButton = record;
  return EFI_SUCCESS;
}

EFI_STATUS OnSetupTreeItem(ITEM_RECORD* record, INTN argument) {
  // A row dragged out of the tree is added where it is let go over the favourites.
  if (argument == kTreeNodeDropped) {
    if (PointerOverFavourites()) AddQuickPick(record);
    return EFI_SUCCESS;
  }
  if (argument != kTreeNodeSelected) {
    AddQuickPick(record);
    return EFI_SUCCESS;
  }
  const auto* data = static_cast<const QUICK_PICK_ITEM*>(record->data);
  ITEM_NODE* help = RowNode(kQuickPicksHelpLabel);
  if (help == nullptr || data == nullptr || data->control == nullptr) return EFI_SUCCESS;
  if (data->control->help_token != 0 && data->control->help_token != kNoHelp) {
    const auto handle =
        reinterpret_cast<EFI_HII_HANDLE>(static_cast<uintptr_t>(data->control->hii_handle));
    CHAR16* text = GetHiiString(handle, data->control->help_token, nullptr);
    WINDOW_ITEM_DATA* label = WindowItemData(help->record);
    // The operating help gives way to the control's own help.
    if (text != nullptr && label != nullptr &&
        FormatHiiString(gEngineHiiHandle, kStrQuickPicksItemHelp, u"%s", text) == EFI_SUCCESS) {
      label->token = kStrQuickPicksItemHelp;
      RaiseUpdateLevel(help, kUpdateValue);
      ApplyNodeUpdates(gQuickPicksRoot);
    }
    FreePoolBuffer(text);
  }
  return EFI_SUCCESS;
}

EFI_STATUS OnQuickPickItem(ITEM_RECORD* record, INTN argument) {
  if (argument == kItemButtonOpen) {
    GoToSetting(record);
  } else {
    RemoveSelectedQuickPick();
  }
  return EFI_SUCCESS;
}

void AddQuickPick(ITEM_RECORD* item) {
  QPICK_ENTRY entry;
  if (!EntryOf(item, &entry) || !AddQuickPickEntry(entry)) return;
  ITEM_NODE* list = RowNode(kQuickPicksFavourites);
  const auto* data = static_cast<const QUICK_PICK_ITEM*>(item->data);
  PAGE_RECORD* page = nullptr;
  if (list != nullptr && GetPageRecord(data->control->page_index, &page) == EFI_SUCCESS) {
    if (ITEM_NODE* node = NewFavouriteNode(data->control)) {
      AppendChildNode(list, node);
      ApplyLayoutTable(node, kTreeMapLayout.data());
      ShowAddedNodes(node);
      RevealFavourite(node);
      RedrawFavourites();
    }
  }
  MarkFavourites();
}

bool RemoveQuickPick(ITEM_RECORD* item) {
  QPICK_ENTRY entry;
  return EntryOf(item, &entry) && RemoveQuickPickEntry(entry);
}

void RemoveSelectedQuickPick() {
  ITEM_NODE* list = RowNode(kQuickPicksFavourites);
  CView* list_view = NodeView(list);
  if (list == nullptr || list_view == nullptr) return;
  CView* current = list_view->GetCurrentChild();
  ITEM_NODE* node = list->first_child;
  while (node != nullptr && NodeView(node) != current) node = node->next;
  if (node == nullptr || !RemoveQuickPick(node->record)) return;
  ITEM_NODE* next = node->next != nullptr ? node->next : node->previous;
  DestroyNodeWidgets(node);
  if (CView* view = NodeView(node)) view->SetVisible(false);
  RemoveChildNode(list, node);
  FreeTreeMapNode(node);
  if (CView* view = NodeView(next)) CApplication::GetInstance()->SetFocusView(view);
  list_view->RunLayout();
  RedrawFavourites();
  MarkFavourites();
}

EFI_STATUS DeleteAllQuickPicks(ITEM_RECORD*, INTN) {
  WriteCleared(1);
  gQuickPicksChanged = true;
  // Only the favourites shown go: an entry whose control is absent on this boot is kept for the
  // boot that has it again.
  if (ITEM_NODE* list = RowNode(kQuickPicksFavourites)) {
    for (ITEM_NODE* node = list->first_child; node != nullptr; node = node->next) {
      RemoveQuickPick(node->record);
      DestroyNodeWidgets(node);
    }
    FreeChildren(list);
  }
  RedrawFavourites();
  MarkFavourites();
  return EFI_SUCCESS;
}

EFI_STATUS RecoverDefaultQuickPicks(ITEM_RECORD* record, INTN argument) {
  DeleteAllQuickPicks(record, argument);
  gRestoringDefaults = true;
  AddDefaultQuickPicks();
  gRestoringDefaults = false;
  RebuildQuickPicksList();
  MarkFavourites();
  gQuickPicksChanged = true;
  WriteCleared(0);
  return EFI_SUCCESS;
}

EFI_STATUS ToggleQuickPicksTree(ITEM_RECORD*, INTN) {
  ITEM_NODE* tree = FindVisibleSetupTreePage();
  CView* view = NodeView(tree);
  if (view != nullptr) {
    ExpandTree(tree, !gTreeExpanded);
    if (auto* list = static_cast<CVerticalListContainer*>(tree->widget)) {
      list->GetContainerView()->SetPosition(0, 0);
    }
  }
  gTreeExpanded = !gTreeExpanded;
  ITEM_NODE* toggle = RowNode(kQuickPicksToggleButton);
  ITEM_NODE* label = RowNode(kRowToggleLabel);
  if (toggle != nullptr) {
    toggle->view_id = gTreeExpanded ? kViewToggleCollapse : kViewToggle;
    FreeAttributeList(&toggle->attributes);
    ApplyLayoutTable(toggle, kTreeMapLayout.data());
    BindNodeWidget(toggle);
  }
  if (label != nullptr && WindowItemData(label->record) != nullptr) {
    WindowItemData(label->record)->token = gTreeExpanded ? kStrCollapseAll : kStrExpandAll;
    RaiseUpdateLevel(label, kUpdateValue);
  }
  ApplyNodeUpdates(gQuickPicksRoot);
  if (CView* area = NodeView(RowNode(kRowTreeButtons))) area->Invalidate();
  return EFI_SUCCESS;
}

namespace {
EFI_STATUS PageTree(uint32_t action) {
  ITEM_NODE* tree = FindVisibleSetupTreePage();
  if (tree == nullptr || tree->widget == nullptr) return EFI_SUCCESS;
  CView* view = NodeView(tree);
  CView* current = view != nullptr ? view->GetCurrentChild() : nullptr;
  if (current == nullptr && view != nullptr)
    current = view->FindNextFocusable(view->GetFirstChild());
  if (current != nullptr && current->GetDelegate() != nullptr) {
    static_cast<CWidget*>(current->GetDelegate())->HandleKey(action);
  }
  return EFI_SUCCESS;
}
}  // namespace

EFI_STATUS QuickPicksTreePageUp(ITEM_RECORD*, INTN) { return PageTree(kActionPageUp); }
EFI_STATUS QuickPicksTreePageDown(ITEM_RECORD*, INTN) { return PageTree(kActionPageDown); }

// ---- The favourites tab --------------------------------------------------------------------

void BuildQuickPicksPage(ITEM_NODE* body) {
  for (UINTN i = 0; i < gQuickPickCount; ++i) {
    const QPICK_ENTRY& entry = gQuickPicks[i];
    PAGE_RECORD* owner = nullptr;
    CONTROL_RECORD* control = nullptr;
    if (FindQuickPickControl(entry, &owner, &control)) AddSetupControlRow(body, owner, control);
  }
}

void OpenQuickPicksTab(ITEM_RECORD*) {
  gQuickPicksNavigation = true;
  gQuickPicksStep = kQuickPicksStepStay;
  if (gQuickPicksChanged) gQuickPicksDepth = 0;
}

namespace {

// The tree-map window: a control of the tree or a favourite hears the line it was given, its
// text is the control's own words without colour escapes, and Esc on the window is the Cancel
// of a dialog, which wipes what a password box held and goes back.
class CQuickPicksWindow final : public IWindow {
 public:
  void OnChoose(ITEM_RECORD& item, const ItemPayload& payload) override {
    CallRowOnLine(item, PayloadNumber(payload, 0));
  }
  bool OnEscape(ITEM_RECORD& item) override {
    if (item.code != kCodeQuickPicksRoot) return false;
    LeaveWindowOnEscape(item);
    return true;
  }
  void OnTick(ITEM_RECORD&) override {}
  void* TextOf(const ITEM_RECORD& item, uint32_t* size) const override {
    const auto* data = static_cast<const QUICK_PICK_ITEM*>(item.data);
    if (data == nullptr || data->control == nullptr) return nullptr;
    const auto handle = reinterpret_cast<EFI_HII_HANDLE>(data->control->hii_handle);
    CHAR16* text = GetHiiString(handle, data->token, nullptr);
    if (text == nullptr) return nullptr;
    CHAR16* plain = StripEscapeSequences(text);
    FreePoolBuffer(text);
    if (plain == nullptr) return nullptr;
    *size = static_cast<uint32_t>((std::char_traits<char16_t>::length(plain) + 1) * sizeof(CHAR16));
    return plain;
  }
};

CQuickPicksWindow gQuickPicksWindow;

}  // namespace

IWindow* QuickPicksWindow() { return &gQuickPicksWindow; }
