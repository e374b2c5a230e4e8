#include "gui/framework/layout_table.h"

const LAYOUT_ROW* FindLayoutRows(const LAYOUT_ROW* table, uint32_t view_id) {
  if (table == nullptr) return nullptr;
  for (const LAYOUT_ROW* row = table; row->view_id != 0; ++row) {
    if (row->view_id == view_id) return row;
  }
  return nullptr;
}
