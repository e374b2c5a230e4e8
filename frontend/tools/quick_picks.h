// The favourites (QuickPicks): the user's list of setup controls, kept in memory from the first
// setup entry and stored in "QPick" when the changes are saved. The list starts from the stored
// variable or, before anything was stored, from the built-in defaults; the favourites tab shows
// its controls as rows of their own, and the tree-map window (F3) edits it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "browser/engine/setup_data_records.h"
#include "frontend/front_end_state.h"
#include "frontend/item_tree.h"
#include "frontend/window.h"
#include "uefi/base.h"

// One favourite as "QPick" stores it: the control's two keys and the form id of its page.
struct QPICK_ENTRY {
  uint16_t first_key;
  uint16_t second_key;
  uint16_t form_id;
};
static_assert(sizeof(QPICK_ENTRY) == 6);
static_assert(offsetof(QPICK_ENTRY, second_key) == 2);
static_assert(offsetof(QPICK_ENTRY, form_id) == 4);

inline constexpr const CHAR16* kQuickPicksVariable = u"QPick";
inline constexpr const CHAR16* kQuickPicksClearedVariable = u"CheckFavDelAll";
// The defaults fill at most this many entries; the user's additions grow the list.
inline constexpr size_t kDefaultQuickPicksLimit = 100;

// The list in memory, in the order the favourites are shown and stored.
extern QPICK_ENTRY* gQuickPicks;
extern UINTN gQuickPickCount;
// Set by every change of the list; the favourites tab rebuilds its rows when it finds it set.
extern bool gQuickPicksChanged;

// Appends the controls of the built-in default table, in page and control order. Before the
// first "QPick" was seen it checks whether one exists and adds nothing when it does; while the
// user restores the defaults it always adds.
void AddDefaultQuickPicks();
// At the first setup entry: reads "QPick"; a stored list replaces the defaults.
void LoadQuickPicks();
// F3: the tree-map window, only while the main pages are shown.
void OpenQuickPicks();
// The frame's "QuickPicks(F3)" button: pressed, the pointer entering or leaving.
EFI_STATUS OnQuickPicksButton(ITEM_RECORD* record, INTN argument);

// The tree-map window ("Setup Tree Map"): page buttons on the left, the page's controls as a
// tree beside them, the favourites on the right.
extern ITEM_NODE* gQuickPicksRoot;
extern bool gTreeExpanded;
extern ITEM_RECORD* gCurrentPageButton;

// The item data of a control in the tree and of a favourite: its prompt token and control in
// the places of a window item's token and `on_press`, its own callback as `on_line`.
struct QUICK_PICK_ITEM {
  uint16_t token;
  CONTROL_RECORD* control;
  ItemCallback on_line;
  ItemCallback on_event;
  bool expanded;
};
static_assert(offsetof(QUICK_PICK_ITEM, control) == offsetof(WINDOW_ITEM_DATA, on_press));
static_assert(offsetof(QUICK_PICK_ITEM, on_line) == offsetof(WINDOW_ITEM_DATA, on_line));

// Own ids of the window's rows that code and tests reach.
enum QuickPicksRow : int32_t {
  kQuickPicksRootId = 36864,
  kQuickPicksPageButtons = 36871,
  kQuickPicksPageTrees = 36872,
  kQuickPicksToggleButton = 36880,
  kQuickPicksFavourites = 36875,
  kQuickPicksHelpLabel = 36888,
};
inline constexpr int32_t kQuickPicksPageTreeView = 38922;

// Builds the window's nodes and one page button per page of the setup form set.
void BuildSetupTreeMap();
// One page tree per page of the list range [first, end) that the map shows.
void BuildSetupTreePages(UINTN first, UINTN end);
// The page's controls under `parent`; submenus take their pages' controls below them, but never
// a page that is already on the way down.
void BuildSetupTreeControls(ITEM_NODE* parent, PAGE_RECORD* page);
void BuildQuickPicksList();
// As BuildQuickPicksList, with the new nodes' widgets made at once while the window is shown.
void RebuildQuickPicksList();
ITEM_NODE* FindSetupTreePage(uint16_t form_id);
ITEM_NODE* FindVisibleSetupTreePage();
void ShowSetupTreePage(uint16_t form_id);

// The window: the tree's controls, the favourites, and Esc on it.
IWindow* QuickPicksWindow();

// The item callbacks of the window.
EFI_STATUS OnQuickPicksPageButton(ITEM_RECORD* record, INTN argument);
EFI_STATUS OnSetupTreeItem(ITEM_RECORD* record, INTN argument);
EFI_STATUS OnQuickPickItem(ITEM_RECORD* record, INTN argument);
EFI_STATUS QuickPicksTreePageUp(ITEM_RECORD* record, INTN argument);
EFI_STATUS QuickPicksTreePageDown(ITEM_RECORD* record, INTN argument);
EFI_STATUS ToggleQuickPicksTree(ITEM_RECORD* record, INTN argument);
// The list becomes the defaults whose controls exist; "CheckFavDelAll" = 0.
EFI_STATUS RecoverDefaultQuickPicks(ITEM_RECORD* record, INTN argument);
// Empties the list and writes "CheckFavDelAll" = 1 at once, without asking.
EFI_STATUS DeleteAllQuickPicks(ITEM_RECORD* record, INTN argument);

// The favourites of the window: adding the control of a tree item (once), removing the one of
// a favourite, removing the focused favourite.
void AddQuickPick(ITEM_RECORD* item);
bool RemoveQuickPick(ITEM_RECORD* item);
void RemoveSelectedQuickPick();

// The favourites tab: its page lists the favourites' rows; walking pages from it counts their
// depth (gQuickPicksStep: 0 deepens, 1 goes back, 2 neither, then 0 again).
extern bool gQuickPicksNavigation;
extern uint8_t gQuickPicksStep;
extern uint8_t gQuickPicksDepth;
inline constexpr uint8_t kQuickPicksStepDeeper = 0;
inline constexpr uint8_t kQuickPicksStepBack = 1;
inline constexpr uint8_t kQuickPicksStepStay = 2;
void OpenQuickPicksTab(ITEM_RECORD* tab);
// The favourites' rows in the page body, as their own pages show them.
void BuildQuickPicksPage(ITEM_NODE* body);

// The entry that stands for `control` on `page`.
QPICK_ENTRY QuickPickOf(const PAGE_RECORD& page, const CONTROL_RECORD& control);
// False when the control is already a favourite (or no room is left); otherwise appends it,
// writes "CheckFavDelAll" = 0 and returns true.
bool AddQuickPickEntry(const QPICK_ENTRY& entry);
// False when the entry is not in the list.
bool RemoveQuickPickEntry(const QPICK_ENTRY& entry);
// The control of a favourite, with its page; false when either is gone or the control is never
// shown.
bool FindQuickPickControl(const QPICK_ENTRY& entry, PAGE_RECORD** page, CONTROL_RECORD** control);
// Writes the list to "QPick": part of saving the changes.
EFI_STATUS SaveQuickPicks();
