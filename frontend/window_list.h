// A list box whose rows its window supplies (the save summary, the last-modified log, the list
// popup): the window fills its rows when the list is laid out, and the list box shows them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "frontend/item_tree.h"

class COptionList;

// The `on_line` callback of a list item is called with this to fill the rows.
inline constexpr INTN kFillListRows = -1;
// ... and a drive list's with this when the user leaves it.
inline constexpr INTN kListLeft = -2;

// The data of a window list item: the common item data, then the rows its fill callback leaves.
struct WINDOW_LIST_DATA {
  WINDOW_ITEM_DATA item;
  std::vector<std::u16string>* rows;  // owned
  uint16_t selected;
};

// Gives the list node's record a WINDOW_LIST_DATA that keeps the row's callback as the fill
// callback. False when out of memory.
bool MakeWindowList(ITEM_NODE* list);
// The rows of a window list record, or null for another record.
std::vector<std::u16string>* WindowListRows(const ITEM_RECORD* record);
// Replaces the rows.
void SetWindowListRows(ITEM_RECORD* record, std::vector<std::u16string> rows);
// The list's control data: runs the fill callback and copies the rows it left. Null for a record
// that is not a window list.
std::unique_ptr<COptionList> BuildWindowListData(ITEM_RECORD* record);
// Frees the rows of every window list in the tree; before FreeWindowTree.
void FreeWindowLists(ITEM_NODE* root);
