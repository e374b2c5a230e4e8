// What the Advanced mode's page builder does with each control of an engine page: the widget,
// value type, control data and style that a control type maps to, the item nodes of one control,
// the option list of a one-of, the expansion of dynamic lists (one template control standing for
// a variable number of entries: boot options, driver pages, BBS groups, drives, driver-health
// entries), the rebinding of the nodes when the engine rebuilds its tables, the timed refresh of
// controls, the page look-ups, and the clean-up when setup is left without saving.
#pragma once

#include <cstdint>

#include "browser/engine/setup_data_records.h"
#include "frontend/item_tree.h"
#include "uefi/base.h"

// Style ids: the view ids of setup-page nodes, shared by every control of one kind, so that the
// setup pages' layout table styles them all with one block of rows each.
enum SetupStyleId : int32_t {
  kStyleRow = 0x10000,          // a control's row (its group)
  kStylePlainTitle = 0x10001,   // a title, or a label's value
  kStyleButtonTitle = 0x10002,  // a submenu, password or action title; an action's value
  kStyleCheckBoxValue = 0x10004,
  kStyleSubtitleOpcode = 0x10005,
  kStyleTextTitle = 0x10006,
  kStyleTextValue = 0x10007,
  kStyleCheckBoxTitle = 0x10009,
  kStyleOneOfValue = 0x1000A,
  kStyleOneOfTitle = 0x1000B,
  kStylePasswordValue = 0x1000C,
  kStyleSubtitle = 0x1000D,
  kStyleDateValue = 0x1000F,
  kStyleTimeValue = 0x10010,
  kStyleEditValue = 0x10012,         // numeric and string
  kStyleStatusTitle = 0x10013,       // to 0x10017: item-status titles
  kStyleStatusOneOfTitle = 0x10018,  // to 0x1001C
  kStyleWideSubtitle = 0x1001D,      // the pages of the information form
  kStyleWideTextTitle = 0x1001E,
  kStyleWideTextValue = 0x1001F,
  kStyleHeadingRow = 0x10020,  // subtitle and text rows
  kStyleDateTimeRow = 0x10021,
  kStyleSubmenuRow = 0x10022,
  kStyleOrderValue = 0x10023,  // an ordered list's entries, in their order
};

// A dynamic-list template compares its list variable with this value.
inline constexpr uint16_t kDynamicTemplateValue = 0xFFFF;

// Set when RebuildPageOnVisibility re-expanded a dynamic list: the page switch then gives the
// focus to the page's remembered control, whose widget the rebuild replaced.
extern uint8_t gPageRebuilt;
// Set while the page walked last ends with a control of a delete list (boot or driver options).
extern uint8_t gDeleteListPage;

// Fills the node's value type, control-data kind, widget type, view id and callback flag for the
// control's type (and level 4 for a one-of or checkbox, whose option list it builds).
void GetControlWidgetType(ITEM_NODE* node, const CONTROL_RECORD* control);
// Rebuilds the record's option list from the control's options.
EFI_STATUS BuildOptionList(ITEM_RECORD* record);
// Frees an item record made by the page builder, with its option list and text.
void FreeSetupItemRecord(ITEM_RECORD* record);
// Points the page nodes and their control nodes at the rebuilt page list (matched by page id and
// form id) and builds nodes for new controls.
void RebindPageNodes(const OFFSET_LIST* page_list);

// A new node with a new kind-4096 record of `code` whose data is `data`; null when out of
// memory. Freed by FreePageNodeTree.
ITEM_NODE* NewSetupNode(uint32_t code, void* data, int32_t view_id, int32_t type_code);

// The group subtree of one control (group, title, value) appended to `container`; the group, or
// null when out of memory.
ITEM_NODE* CreateControlItems(ITEM_NODE* container, CONTROL_RECORD* control);

enum DynamicBuildMode : int { kDynamicRebind = 0, kDynamicBuild = 1 };
// Expands one dynamic list: the clones of `template_control`, one per entry of the list that
// `list` names. Build mode appends their nodes to *cursor (the container); rebind mode gives the
// nodes from *cursor on the new clones, moving the cursor along.
void BuildControlItem(ITEM_NODE** cursor, CONTROL_RECORD* template_control,
                      const VARIABLE_KEYED_RECORD* list, int mode);
// Puts the counts of the lists that the cache counts back into a cache built again from the
// stores; without them every entry of those lists (the language row, the drivers' pages) hides.
void RestoreListCounts();
// Drops those counts with the pages whose slots they name.
void ForgetListCounts();
// Writes `prompt` into `out` with its first "%d" replaced by `number`; every other character
// stands as it is.
void FormatNumberIntoPrompt(const CHAR16* prompt, UINTN number, CHAR16* out, UINTN capacity);
// Gives a submenu clone the prompt of the entry it stands for.
void SetDynamicControlPrompt(ITEM_NODE* node, CONTROL_RECORD* clone, int mode);
// Expands the page's dynamic lists anew after one may have changed its length.
void RebuildPageOnVisibility(ITEM_NODE* page_node, PAGE_RECORD* page);

// One tick of the timed refresh over the subtree; sets *changed when an item changed.
void RefreshTimedControls(ITEM_NODE* node, bool* changed);

// The first page of the setup form set (or of a form set without GUID entry) with the form id.
PAGE_RECORD* FindPageRecord(uint16_t form_id);
// The page of a form of a given form set.
struct FORM_KEY {
  uint16_t form_id;
  EFI_GUID formset;
};
PAGE_RECORD* FindPageByFormSet(const FORM_KEY& key);
// The form-set GUID of a page, or null when its form set has no GUID entry.
const EFI_GUID* PageFormSetGuid(const PAGE_RECORD* page);

// Puts the engine's language back to the one of the entry (or of the last save); false when it
// already was that one.
bool RestoreLanguageAtEntry();
// A save makes the language in use the one that discarding goes back to.
void KeepLanguageAsSaved();
// Leaving the pages without saving: puts back the language of the entry, and the shared windows
// and the setup trees take its texts.
void RestoreLanguageOnQuit();
// Frees the node and its subtree: the records of page items, the attributes, the nodes. The
// widgets must be destroyed first.
void FreePageNodeTree(ITEM_NODE* node);
