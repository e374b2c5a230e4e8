#include "frontend/window_list.h"

#include <algorithm>
#include <string>

#include "gui/framework/setup_value_text.h"
#include "gui/widgets/option_list.h"

namespace {

// The rows each window list holds now, by its record. A window has one or two lists, so a short
// table does.
struct LIST_ROWS {
  const ITEM_RECORD* record;
  std::vector<std::u16string> rows;
};
std::vector<LIST_ROWS> gListRows;

LIST_ROWS* FindRows(const ITEM_RECORD* record) {
  for (LIST_ROWS& entry : gListRows) {
    if (entry.record == record) return &entry;
  }
  return nullptr;
}

void ForgetRows(const ITEM_NODE* node) {
  for (; node != nullptr; node = node->next) {
    std::erase_if(gListRows, [&](const LIST_ROWS& entry) { return entry.record == node->record; });
    ForgetRows(node->first_child);
  }
}

}  // namespace

bool MakeWindowList(ITEM_NODE* list) {
  if (list == nullptr) return false;
  WINDOW_ITEM_DATA* data = WindowItemData(list->record);
  if (data == nullptr) return false;
  // The row's callback fills the list.
  if (data->on_press != nullptr) {
    data->on_line = data->on_press;
    data->on_press = nullptr;
  }
  list->callback_flag = 1;
  if (FindRows(list->record) == nullptr) gListRows.push_back({list->record, {}});
  return true;
}

std::vector<std::u16string>* WindowListRows(const ITEM_RECORD* record) {
  LIST_ROWS* entry = FindRows(record);
  return entry != nullptr ? &entry->rows : nullptr;
}

void SetWindowListRows(ITEM_RECORD* record, std::vector<std::u16string> rows) {
  if (LIST_ROWS* entry = FindRows(record)) entry->rows = std::move(rows);
}

std::unique_ptr<COptionList> BuildWindowListData(ITEM_RECORD* record) {
  LIST_ROWS* entry = FindRows(record);
  if (entry == nullptr) return nullptr;
  WINDOW_ITEM_DATA* data = WindowItemData(record);
  if (data != nullptr && data->on_line != nullptr) data->on_line(record, kFillListRows);
  entry = FindRows(record);  // the fill may have rebuilt the table
  if (entry == nullptr) return nullptr;
  auto options = std::make_unique<COptionList>();
  options->options.reserve(entry->rows.size());
  for (const std::u16string& row : entry->rows) options->options.push_back({kValueText, row});
  return options;
}

void FreeWindowLists(ITEM_NODE* root) {
  if (root == nullptr) return;
  std::erase_if(gListRows, [&](const LIST_ROWS& entry) { return entry.record == root->record; });
  ForgetRows(root->first_child);
}
