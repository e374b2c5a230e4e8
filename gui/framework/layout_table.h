// Gives every node of an item tree the attributes of its view id from a window's layout table.
// The item tree belongs to the front end; any node type with the fields below will do.
#pragma once

#include <cstdint>

#include "gui/framework/attribute_list.h"

// The dirty flag that asks for a node's layout to be applied again.
inline constexpr uint32_t kNodeDirtyLayout = 4;

// The first row of `view_id`'s block, or null; the search ends at the row of view id 0.
const LAYOUT_ROW* FindLayoutRows(const LAYOUT_ROW* table, uint32_t view_id);

// Node: attribute_list (ATTRIBUTE_NODE*), dirty_flags (uint32_t), view_id (uint32_t),
// first_child and next_sibling (Node*). Marks each node for layout, replacing its earlier flags,
// and builds its list from its view's rows, depth first.
template <typename Node>
void ApplyLayoutTable(Node* node, const LAYOUT_ROW* table) {
  if (node == nullptr) return;
  node->dirty_flags = kNodeDirtyLayout;
  if (const LAYOUT_ROW* rows = FindLayoutRows(table, node->view_id)) {
    BuildAttributeList(&node->attribute_list, rows);
  }
  for (Node* child = node->first_child; child != nullptr; child = child->next_sibling) {
    ApplyLayoutTable(child, table);
  }
}
