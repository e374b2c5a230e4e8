// Item trees: every window, popup and setup page of the graphical setup is a tree of item nodes.
// A node holds an item record (what it shows), the type code of the widget that shows it, its
// styling attributes and its pending update. Windows are authored as data, a table of control
// rows followed by the window's layout rows; BuildWindowTree turns the rows into nodes, links them
// by their ids and attaches the layout. Setup pages are built the same way from the engine's page
// and control records.
#pragma once

#include <cstdint>

#include "gui/framework/attribute_list.h"
#include "uefi/base.h"

class CWidget;
struct OPTION_LIST;

// What an item record is backed by.
enum ItemKind : uint32_t {
  kItemSetup = 4096,      // a control or a page of the setup engine
  kItemWindow = 4097,     // a window item with WINDOW_ITEM_DATA
  kItemTokenPair = 4098,  // a record whose u16 fields at bytes 2 and 16 are string tokens
};

// How an item's text and value are computed and how its events are handled.
enum ITEM_CODE : uint32_t {
  kCodeControlTitle = 0x10000,
  kCodeControlHelp = 0x10001,
  kCodeControlValue = 0x10002,
  kCodeThirdCallback = 0x10003,  // also 0x1000A to 0x1000D
  kCodePageTitleLink = 0x10004,
  kCodeBoardValue = 0x10005,
  kCodeTabStrip = 0x1000F,
  kCodePage = 0x10010,
  kCodePageControls = 0x10011,
  kCodeControlGroup = 0x10012,
  kCodeTokenLabel = 0x10013,
  kCodePageArea = 0x10014,
  kCodeTokenButton = 0x10015,
  kCodeFixedText = 0x10017,  // never computed, never focusable
  kCodePagePath = 0x10018,
  kCodeTimedPanel = 0x10019,
  kCodeQxRoot = 0x1001A,
  kCodeZFanRoot = 0x1001B,
  kCodeQuickPicksRoot = 0x1001C,
  kCodeWindowList = 0x1001E,
  kCodeWindowText = 0x1001F,
  kCodeDateYear = 0x10020,  // to 0x10025: month, day, hour, minute, second
  kCodeQxItem = 0x10026,
  kCodeFanButton = 0x10027,
  kCodeHoverButton = 0x10028,
  kCodeDriveList = 0x10029,
  kCodeTokenText = 0x10030,
  kCodeFrontPageOrder = 0x10031,
  kCodeFanGraph = 0x10038,
  kCodeWizardText1 = 0x10039,
  kCodeWizardText2 = 0x1003A,
  kCodeWizardAddressFirst = 0x1003B,  // to 0x1004A
  kCodeSaveOnEscape15 = 0x10050,
  kCodeBootPriority = 0x10053,
  kCodeBootOptionName = 0x10054,
  kCodeSaveOnEscape24 = 0x10071,
  kCodeBbsEntry = 0x10073,
  kCodeTextSetup = 0x10080,
  kCodeTextBoot = 0x10081,
  kCodeTextBootOrder = 0x10082,
  kCodeTextBbsPriorities = 0x10083,
  kCodeUncomputed = 0x10084,
  kCodeWindowRoot = 0x10100,
  kCodeSharedProgressText = 0x10121,
  kCodePasswordRoot = 0x10140,
  kCodeControlLink = 0x40001,
  kCodeQuickPick = 0x41001,
  kCodeQxSelector = 0x41002,
  kCodeZFanSelector = 0x41003,
  kCodeQxSelector2 = 0x41004,
  kCodeFlashRoot = 0x41006,
  kCodeZadedizRoot = 0x41007,
  kCodeUsbVolumeRoot = 0x41008,
};

// The class the widget factory creates for a node.
enum WidgetTypeCode : int32_t {
  kWidgetNone = 0,
  kWidgetLabel = 1001,
  kWidgetButton = 1002,
  kWidgetCheckBox = 1003,
  kWidgetListBox = 1004,
  kWidgetImage = 1005,
  kWidgetEditBox = 1006,
  kWidgetPlainView = 1007,
  kWidgetOptionSelector = 1008,
  kWidgetValueBar = 1009,
  kWidgetDate = 1010,
  kWidgetTime = 1011,
  kWidgetProgressBar = 1012,
  kWidgetListItemLabel = 1013,
  kWidgetTextInput = 1014,
  kWidgetClock = 1015,
  kWidgetTimerImage = 1016,
  kWidgetImageWithText = 1017,
  kWidgetSeparatorLine = 1018,
  kWidgetAnimatedImage = 1019,
  kWidgetCrossFadeImage = 1020,
  kWidgetIconButton = 1021,
  kWidgetToggleButton = 1022,
  kWidgetPageContainer = 2001,
  kWidgetVerticalList = 2002,
  kWidgetHorizontalList = 2003,
  kWidgetFlow = 2004,
  kWidgetSlidingPanel = 2005,
  kWidgetPointerTracking = 2006,
  kWidgetDragList = 2007,
  kWidgetTreeNode = 2008,
  kWidgetFanCurve = 2009,
  kWidgetDialogContainer = 2010,
  kWidgetSetupPageContainer = 2011,
};

// A node's pending update; levels only ever rise until ApplyNodeUpdates runs.
enum UpdateLevel : uint8_t {
  kUpdateNone = 0,
  kUpdateState = 1,
  kUpdateValue = 2,
  kUpdateLayout = 4,
  kUpdateRebuild = 8,
};

enum ItemState : uint8_t {
  kItemNormal = 0,
  kItemDisabled = 1,
  kItemHidden = 2,
};

struct ITEM_RECORD;
using ItemCallback = EFI_STATUS (*)(ITEM_RECORD* record, INTN argument);
using HelpCallback = void (*)(ITEM_RECORD* record, UINTN flag);

// The data of a window item: its text and up to three callbacks. `on_press` hears that a plain
// item was pressed. `on_line` hears a list's chosen line, with its index (kListLeft of the window
// lists when the list is left with Esc). `on_event` is the row's callback of the windows whose rows
// hear every event of their item, told by its argument what happened (pressed, focus, pointer, a
// key, Esc).
struct WINDOW_ITEM_DATA {
  uint16_t token;
  ItemCallback on_press;
  ItemCallback on_line;
  ItemCallback on_event;
};

// A selector's callback: `pointer` is the pointer's hover report (kPointerEntered or kPointerLeft
// of the hover texts), null when the selector was changed or pressed.
using SelectorCallback = EFI_STATUS (*)(ITEM_RECORD* record, const int32_t* pointer);

// The record of a window's own that a selector item (kCodeQxSelector, kCodeZFanSelector,
// kCodeQxSelector2) holds as its data in place of WINDOW_ITEM_DATA. The window fills it and keeps
// it; the item shows it and stores the user's choice in it before it calls `callback`.
struct WINDOW_SELECTOR_DATA {
  // A switch's position (kCodeZFanSelector, kCodeQxSelector2): the first byte of the record.
  uint8_t state;
  // An option selector (kCodeQxSelector): the number of options, the one shown, and their texts
  // as tokens of the driver's package or, without tokens, as texts.
  uint8_t option_count;
  uint16_t current;
  const uint16_t* tokens;
  const CHAR16* const* texts;
  // A title that the selector shows whatever the option: the title token's string, or without a
  // title token and tokens, the title text. Neither for none.
  uint16_t title_token;
  const CHAR16* title;
  SelectorCallback callback;
};

struct ITEM_RECORD {
  uint32_t kind;  // ItemKind
  uint32_t code;  // ITEM_CODE
  OPTION_LIST* option_list;
  // kItemSetup: the CONTROL_RECORD or PAGE_RECORD; kItemWindow: the WINDOW_ITEM_DATA or a
  // window's own record; kItemTokenPair: the token record.
  void* data;
  uint8_t state;  // ItemState
  // The text or value last computed for the item, owned by the record.
  void* text;
  uint32_t text_size;
  uint8_t refresh_countdown;
  uint8_t refresh_reload;
  HelpCallback help_callback;
  uint16_t page_number;
  uint16_t form_id;
  // A live board reading (kCodeBoardValue): which reading of its control the board gives.
  uint8_t live_kind;
};

// A node with this record pointer has no record.
inline ITEM_RECORD* const kNoRecord = reinterpret_cast<ITEM_RECORD*>(~uintptr_t{0});

struct ITEM_NODE {
  ITEM_RECORD* record;
  int32_t value_type;         // SetupValueType, 0 for none
  int32_t control_data_kind;  // 0, 111, 201, 202, 204 to 211
  int32_t type_code;          // WidgetTypeCode
  CWidget* widget;            // for kWidgetPlainView, the CView itself
  ATTRIBUTE_NODE* attributes;
  uint8_t update_level;  // UpdateLevel
  uint8_t callback_flag;
  int32_t view_id;
  int32_t own_id;
  ITEM_NODE* parent;
  ITEM_NODE* first_child;
  ITEM_NODE* next;
  ITEM_NODE* previous;
};

// One item of a window as its table gives it.
struct WINDOW_CONTROL_ROW {
  ItemCallback callback;
  uint16_t token;
  uint32_t value_type;
  uint32_t type_code;
  uint32_t parent_id;  // 0 for the root
  uint32_t own_id;
  uint32_t view_id;
};

// A window as data: its rows and the layout rows that follow them.
struct WINDOW_TABLE {
  const WINDOW_CONTROL_ROW* rows;
  UINTN row_count;
  const LAYOUT_ROW* layout;
};

// Raises the node's pending update to `level` unless it is already as high.
inline void RaiseUpdateLevel(ITEM_NODE* node, uint8_t level) {
  if (node != nullptr && node->update_level < level) node->update_level = level;
}

// Links `child` as the parent's last child; returns the previous last child or null. The child's
// sibling links are always reset.
ITEM_NODE* AppendChildNode(ITEM_NODE* parent, ITEM_NODE* child);
// Unlinks `child` from the parent's children.
void RemoveChildNode(ITEM_NODE* parent, ITEM_NODE* child);
// Depth first, pre-order, over the root's descendants (not the root itself).
ITEM_NODE* FindNodeById(ITEM_NODE* root, int32_t view_id);
// The node itself or the first descendant, depth first, whose record is `record`.
ITEM_NODE* FindNodeByItem(const ITEM_RECORD* record, ITEM_NODE* root);
// The first node below `root`, depth first, with that own id.
ITEM_NODE* FindNodeByOwnId(ITEM_NODE* root, int32_t own_id);
// Appends a copy of `size` bytes at `value` under `key` to the list.
bool AppendAttributeNode(ATTRIBUTE_NODE** list, uint32_t key, uint16_t size, const void* value);
// Attaches to every node the attributes of its view id and marks it for layout.
void ApplyLayoutTable(ITEM_NODE* root, const LAYOUT_ROW* layout);
// Removes the rows with `own_id` from a table of `*count` rows and stores the number of rows
// left. EFI_UNSUPPORTED for no rows or a zero count.
EFI_STATUS RemoveWindowRow(WINDOW_CONTROL_ROW* rows, uint64_t* count, const uint32_t* own_id);

// How BuildWindowTree stores a row's callback and chooses its item code.
struct WINDOW_BUILD_RULES {
  // The code of the root row (kCodeWindowRoot in most windows).
  uint32_t root_code;
  // Store the row's callback as `on_event`, which hears every event of the item, rather than as
  // `on_press`.
  bool callback_hears_events;
  // The item code of a non-root row; null gives kCodeTokenText to rows with a token, else 0.
  uint32_t (*code_for_row)(const WINDOW_CONTROL_ROW& row);
};

// Builds a window's nodes from its table in the common form: one node and one kind-4097 record
// per row, linked under the first row whose own id is the row's parent id, then the layout. The
// first row is the root. Nodes, records and item data are one block that FreeWindowTree frees.
// Null for no rows or when out of memory.
ITEM_NODE* BuildWindowTree(const WINDOW_TABLE& table, const WINDOW_BUILD_RULES& rules);
// Frees a tree built by BuildWindowTree: the records' texts, the attributes and the block. Data
// that a window put into a record in place of its item data stays the window's. The widgets
// must be destroyed first (DestroyNodeWidgets). Only for roots that BuildWindowTree returned.
void FreeWindowTree(ITEM_NODE* root);
// The WINDOW_ITEM_DATA of a window item, or null (also for a selector, whose data is its own).
WINDOW_ITEM_DATA* WindowItemData(const ITEM_RECORD* record);
// The record of a selector item (the three selector codes), or null.
WINDOW_SELECTOR_DATA* SelectorData(const ITEM_RECORD* record);
