// The Advanced mode: the full setup screen. A fixed frame (clock, language and tool buttons,
// version line, help line, hardware-monitor panel, bottom buttons) around a tab strip and a page
// area in which the engine's forms are shown as pages of widgets. This module builds the frame
// and the tabs, turns engine pages into page node trees on demand and switches between them.
#pragma once

#include <cstdint>

#include "browser/engine/setup_data_records.h"
#include "frontend/item_tree.h"
#include "uefi/base.h"
#include "uefi/board_contract.h"

// Form ids with a role of their own.
inline constexpr uint16_t kFormGroup = 10001;       // opens a group of tabs; never a page
inline constexpr uint16_t kFormFavourites = 10003;  // the favourites tab
inline constexpr uint16_t kFormMain = 10004;        // the first page shown
inline constexpr uint16_t kFormHidden = 10005;      // never a page
inline constexpr uint16_t kFormMonitor = 10013;
inline constexpr uint16_t kFormInformation = 10075;
inline constexpr uint16_t kFormStatusA = 10009;
inline constexpr uint16_t kFormStatusB = 10393;
inline constexpr uint16_t kFormOnePage = 1;

// The form set whose form 1 is a page only while the engine admits it.
inline constexpr EFI_GUID kOnePageFormSetGuid = {
    0x80E1202E, 0x2697, 0x4264, {0x9C, 0xC9, 0x80, 0x76, 0x2C, 0x3E, 0x58, 0x63}};

// Own ids of the frame's rows that code looks up.
enum AdvancedFrameRow : int32_t {
  kFrameRoot = 28672,
  kFrameBrandImage = 28676,
  kFrameVersionLine = 28678,
  kFrameTopBar = 28679,
  kFrameLanguageButton = 28689,
  kFramePages = 28693,
  kFrameTabStrip = 28694,
  kFrameTab = 28695,
  kFramePageArea = 28696,
  kFrameHelpLine = 28701,
  kFrameMonitorPanel = 28702,
  kFrameMonitorRows = 28706,
  kFrameFaqButton = 28716,
};

// View ids of the frame and of the page trees.
enum AdvancedView : int32_t {
  kViewTabStrip = 30742,
  kViewTab = 30743,
  kViewBackButton = 30744,
  kViewPageArea = 30745,
  kViewPage = 30746,
  kViewPageTitle = 30770,
  kViewPageBody = 30771,
  kViewPageHeaderLabel = 30772,
  kViewHelpLine = 30751,
  kViewMonitorPanel = 30752,
  kViewMonitorRows = 30753,
  kViewMonitorHeader = 30754,
  kViewMonitorHeaderText = 30757,
  kViewMonitorRow = 30758,
  kViewMonitorLastRow = 30759,
  kViewMonitorLabel = 30760,
  kViewMonitorLastLabel = 30761,
  kViewMonitorValue = 30762,
  kViewMonitorLastValue = 30763,
  kViewMonitorRule = 30764,
  kViewLiveReadingFirst = 30781,  // to 30784: the readings of a counted status
  kViewOtherReading = 30785,
  kViewRailReading = 30786,
  kViewSeparatorTitle = 30787,
  kViewPageHeaderRow = 65553,
};

// The data of a tab: the page it stands for, the page it shows when pressed (the sub-page last
// shown under it), and its callback.
struct TAB_DATA {
  WINDOW_ITEM_DATA item;  // token 0, `on_event` OnTabActivated
  uint16_t form_id;
  EFI_GUID formset;
  uint16_t shown_page;
  uint16_t own_page;
  uint16_t parent_page;
};

// The data of a page's path (code kCodePagePath) is a WINDOW_ITEM_DATA whose token field holds
// the page number whose path it shows. A sub-page's back button shows its page's path the same
// way: its data begins with that record, whose `on_event` is OnPageBackButton.
struct BACK_BUTTON_DATA {
  WINDOW_ITEM_DATA item;  // token: the page number
  PAGE_RECORD* page;
  uint16_t parent_number;
  uint16_t form_id;
};

// The keys by which a page remembers its last focused control.
struct FOCUS_KEYS {
  uint16_t first;
  uint16_t second;
};

// The page-switch state.
extern ITEM_NODE* gCurrentPageNode;
extern ITEM_NODE* gPreviousPageNode;
// Page numbers move when a form set is parsed again: a page node whose number now names another
// page, or whose page record is gone, is freed (the shown one excepted); a page is built again
// the first time it is shown.
void DropPageNodesWithoutPage();
// Frees every page node, the shown one too, and shows that page again built from the engine's
// tables: after a form set was parsed again, no node points at the old tables. Between passes
// only, while no page widget runs.
void RebuildAllPageNodes();
extern uint16_t gCurrentFormId;
// The main pages' focus item: the last activated tab.
extern ITEM_RECORD* gMainPagesFocus;
// Set by the page builder when a rebuilt page must focus its remembered control.
extern uint8_t gFocusRequest;
// Set when ESC left a page.
extern uint8_t gLeftByEscape;
// The page number that opens the current group of tabs (the form of kFormGroup); 0 for none.
extern uint16_t gTabGroupKey;
// The page nodes of the Advanced mode, linked through their next links (the page area's
// children); what ExitCurrentForm and GoToPageByNumber walk.
extern ITEM_NODE* gPageList;
// Whether form 1 of kOnePageFormSetGuid is admitted as a page.
extern bool gShowFormOnePage;

// The path-limit mode of the page path: with it on, a path is cut at `limit` levels.
struct PATH_LIMIT {
  bool active;
  uint8_t limit;
};
extern PATH_LIMIT gPathLimit;

// Builds the frame, the tabs, the FAQ box, the hardware-monitor panel and the nine fixed pages
// into gMainPagesRoot. EFI_OUT_OF_RESOURCES when the frame cannot be built.
EFI_STATUS BuildAdvancedMode();
// Frees what BuildAdvancedMode built (the pages, tabs, panel and frame) with its widgets; the
// end of a front-end run calls it, and so does the next build.
void FreeAdvancedMode();
EFI_STATUS BuildAdvancedFrame();
void BuildAdvancedTabs();
// The header row of a sub-page: its title and the back button.
void AddPageHeader(ITEM_NODE* body, PAGE_RECORD* page);
// Moves a title to its item-status style.
void ApplyStatusStyle(ITEM_NODE* title, uint8_t status);

// The page node that shows the form; null when none.
// The page node of `page`'s form whose page number names another form now (its form set was
// parsed again), or null.
ITEM_NODE* FindMovedPageNode(const PAGE_RECORD& page);
ITEM_NODE* FindPageNodeByForm(uint16_t form_id);
void HideAllPages();
void OnTabActivated(ITEM_RECORD* tab);
// The tab's callback, as a window item's `on_event`.
EFI_STATUS OnTabActivatedCallback(ITEM_RECORD* tab, INTN argument);
// The frame's layout table (the tabs and the monitor panel take theirs from it).
const LAYOUT_ROW* AdvancedFrameLayout();
// Frees the tab nodes under the strip (their widgets must be gone).
void FreeTabNodes(ITEM_NODE* strip);
void SelectPageTab(uint16_t page_number);
// Gives the focus to the tab of the form; pages do not slide meanwhile.
void FocusTab(uint16_t form_id);
// Shows the first page (form kFormMain) as setup opens, with the focus on its first control.
void ShowFirstPage();
// Shows the page of that index, building it when it is not built yet.
void GoToPage(UINTN page_index);
// Builds the page nodes of the pages first to end - 1 of the engine's page list.
void BuildSetupPages(UINTN first_page, UINTN end_page);
// The node that shows the page, skipping nodes already listed to drop; null when none.
ITEM_NODE* FindPageNode(UINTN page_index);
// The handle and form id of the page that a node shows; false for a node without a page.
bool GetPageNodeForm(const ITEM_NODE* node, uint64_t* hii_handle, uint16_t* form_id);
// Leaves the page shown now: one level up, or at the top asks whether to exit without saving.
void ExitCurrentForm(UINTN unused);
// The row that the page builder gives the control on its own page, appended to `body`.
void AddSetupControlRow(ITEM_NODE* body, const PAGE_RECORD* page, CONTROL_RECORD* control);
EFI_STATUS OnPageBackButton(ITEM_RECORD* record, INTN argument);
// With flag 0 shows the control's help in the help line and remembers its keys in the page.
void ShowControlHelp(ITEM_RECORD* row, UINTN flag);
// Shows the help line's text again, in the language now in use.
void RefreshControlHelp();
// The widget of the page's remembered control, or null.
class CWidget;
CWidget* FindFocusItemWidget(ITEM_NODE* page_node);
void StopPageSlides();
void SlidePages();

// F7 on the main pages: the focus item is remembered and the QX page shown; elsewhere nothing.
void OnQxModeKey();
// The main pages again after the QX page: the page shown before, with the item that had the
// focus when F7 left it; the first page when none was shown yet.
void ReturnToMainPages();
EFI_STATUS OnQxModeButton(ITEM_RECORD* record, INTN argument);

// The keys of a control by which its row is found again after a rebuild.
FOCUS_KEYS ControlFocusKeys(const CONTROL_RECORD* control);
