#include "frontend/item_tree.h"

#include <cstring>
#include <new>

#include "browser/lib/pool.h"
#include "gui/framework/layout_table.h"

namespace {

// A window built by BuildWindowTree is one pool block: this header, then its nodes, records and
// item data, row for row. The root is the first node.
struct WINDOW_BLOCK {
  uint64_t magic;
  UINTN count;
};
constexpr uint64_t kWindowBlockMagic = 0x45455254574F444EULL;

constexpr UINTN NodesOffset() {
  return (sizeof(WINDOW_BLOCK) + alignof(ITEM_NODE) - 1) / alignof(ITEM_NODE) * alignof(ITEM_NODE);
}

ITEM_NODE* BlockNodes(WINDOW_BLOCK* block) {
  return reinterpret_cast<ITEM_NODE*>(reinterpret_cast<uint8_t*>(block) + NodesOffset());
}
ITEM_RECORD* BlockRecords(WINDOW_BLOCK* block) {
  return reinterpret_cast<ITEM_RECORD*>(BlockNodes(block) + block->count);
}
WINDOW_ITEM_DATA* BlockItemData(WINDOW_BLOCK* block) {
  return reinterpret_cast<WINDOW_ITEM_DATA*>(BlockRecords(block) + block->count);
}

WINDOW_BLOCK* BlockOfRoot(ITEM_NODE* root) {
  if (root == nullptr) return nullptr;
  auto* block = reinterpret_cast<WINDOW_BLOCK*>(reinterpret_cast<uint8_t*>(root) - NodesOffset());
  return block->magic == kWindowBlockMagic ? block : nullptr;
}

uint32_t DefaultRowCode(const WINDOW_CONTROL_ROW& row) {
  return row.token != 0 ? kCodeTokenText : 0;
}

}  // namespace

ITEM_NODE* AppendChildNode(ITEM_NODE* parent, ITEM_NODE* child) {
  if (parent == nullptr || child == nullptr) return nullptr;
  ITEM_NODE* last = parent->first_child;
  while (last != nullptr && last->next != nullptr) last = last->next;
  // A node that was somebody's child before must not carry its old siblings along.
  child->next = nullptr;
  child->previous = last;
  if (last != nullptr) {
    last->next = child;
  } else {
    parent->first_child = child;
  }
  child->parent = parent;
  return last;
}

void RemoveChildNode(ITEM_NODE* parent, ITEM_NODE* child) {
  if (parent == nullptr || child == nullptr || parent->first_child == nullptr) return;
  ITEM_NODE* node = parent->first_child;
  while (node->previous != nullptr) node = node->previous;
  while (node != nullptr && node != child) node = node->next;
  if (node == nullptr) return;
  if (child->previous != nullptr) child->previous->next = child->next;
  if (child->next != nullptr) child->next->previous = child->previous;
  if (parent->first_child == child) {
    parent->first_child = child->previous != nullptr ? child->previous : child->next;
  }
}

ITEM_NODE* FindNodeById(ITEM_NODE* root, int32_t view_id) {
  if (root == nullptr) return nullptr;
  for (ITEM_NODE* child = root->first_child; child != nullptr; child = child->next) {
    if (child->view_id == view_id) return child;
    if (ITEM_NODE* found = FindNodeById(child, view_id)) return found;
  }
  return nullptr;
}

ITEM_NODE* FindNodeByItem(const ITEM_RECORD* record, ITEM_NODE* root) {
  if (root == nullptr) return nullptr;
  if (root->record == record) return root;
  for (ITEM_NODE* child = root->first_child; child != nullptr; child = child->next) {
    if (ITEM_NODE* found = FindNodeByItem(record, child)) return found;
  }
  return nullptr;
}

ITEM_NODE* FindNodeByOwnId(ITEM_NODE* root, int32_t own_id) {
  if (root == nullptr) return nullptr;
  for (ITEM_NODE* child = root->first_child; child != nullptr; child = child->next) {
    if (child->own_id == own_id) return child;
    if (ITEM_NODE* found = FindNodeByOwnId(child, own_id)) return found;
  }
  return nullptr;
}

bool AppendAttributeNode(ATTRIBUTE_NODE** list, uint32_t key, uint16_t size, const void* value) {
  if (list == nullptr || size > kLayoutValueSize) return false;
  // Allocated as the attribute-list builder does, so that FreeAttributeList frees it.
  auto* node = new (std::nothrow) ATTRIBUTE_NODE{};
  if (node == nullptr) return false;
  node->key = key;
  node->size = size;
  if (value != nullptr && size != 0) std::memcpy(node->value, value, size);
  ATTRIBUTE_NODE** tail = list;
  while (*tail != nullptr) tail = &(*tail)->next;
  *tail = node;
  return true;
}

void ApplyLayoutTable(ITEM_NODE* root, const LAYOUT_ROW* layout) {
  if (root == nullptr) return;
  if (const LAYOUT_ROW* rows = FindLayoutRows(layout, static_cast<uint32_t>(root->view_id))) {
    BuildAttributeList(&root->attributes, rows);
  }
  RaiseUpdateLevel(root, kUpdateLayout);
  for (ITEM_NODE* child = root->first_child; child != nullptr; child = child->next) {
    ApplyLayoutTable(child, layout);
  }
}

EFI_STATUS RemoveWindowRow(WINDOW_CONTROL_ROW* rows, uint64_t* count, const uint32_t* own_id) {
  if (rows == nullptr || count == nullptr || *count == 0 || own_id == nullptr) {
    return EFI_UNSUPPORTED;
  }
  const uint64_t total = *count;
  for (uint64_t i = 0; i < total && rows[i].own_id != 0; ++i) {
    if (rows[i].own_id != *own_id) continue;
    // The rows below move up one place; the row that moves into this place is not compared
    // again, so of two adjacent matches only the first goes.
    uint64_t k = i;
    for (; k + 1 < total && rows[k + 1].own_id != 0; ++k) rows[k] = rows[k + 1];
    for (; k < total && rows[k].own_id != 0; ++k) rows[k] = WINDOW_CONTROL_ROW{};
  }
  uint64_t left = 0;
  while (left < total && rows[left].own_id != 0) ++left;
  *count = left;
  return EFI_SUCCESS;
}

ITEM_NODE* BuildWindowTree(const WINDOW_TABLE& table, const WINDOW_BUILD_RULES& rules) {
  const UINTN count = table.row_count;
  if (table.rows == nullptr || count == 0) return nullptr;
  const UINTN size =
      NodesOffset() + count * (sizeof(ITEM_NODE) + sizeof(ITEM_RECORD) + sizeof(WINDOW_ITEM_DATA));
  auto* block = static_cast<WINDOW_BLOCK*>(AllocZeroedBuffer(size));
  if (block == nullptr) return nullptr;
  block->magic = kWindowBlockMagic;
  block->count = count;
  ITEM_NODE* nodes = BlockNodes(block);
  ITEM_RECORD* records = BlockRecords(block);
  WINDOW_ITEM_DATA* item_data = BlockItemData(block);

  for (UINTN i = 0; i < count; ++i) {
    const WINDOW_CONTROL_ROW& row = table.rows[i];
    WINDOW_ITEM_DATA& data = item_data[i];
    data.token = row.token;
    if (rules.callback_hears_events) {
      data.on_event = row.callback;
    } else {
      data.on_press = row.callback;
    }
    ITEM_RECORD& record = records[i];
    record.kind = kItemWindow;
    record.data = &data;
    if (i == 0) {
      record.code = rules.root_code;
    } else {
      record.code = rules.code_for_row != nullptr ? rules.code_for_row(row) : DefaultRowCode(row);
    }
    ITEM_NODE& node = nodes[i];
    node.record = &record;
    node.value_type = static_cast<int32_t>(row.value_type);
    node.type_code = static_cast<int32_t>(row.type_code);
    node.view_id = static_cast<int32_t>(row.view_id);
    node.own_id = static_cast<int32_t>(row.own_id);
    node.update_level = kUpdateLayout;
    node.callback_flag = (i == 0 || row.callback != nullptr) ? 1 : 0;
  }
  for (UINTN i = 1; i < count; ++i) {
    const uint32_t parent_id = table.rows[i].parent_id;
    if (parent_id == 0) continue;
    for (UINTN p = 0; p < count; ++p) {
      if (table.rows[p].own_id == parent_id && p != i) {
        AppendChildNode(&nodes[p], &nodes[i]);
        break;
      }
    }
  }
  ApplyLayoutTable(&nodes[0], table.layout);
  return &nodes[0];
}

void FreeWindowTree(ITEM_NODE* root) {
  WINDOW_BLOCK* block = BlockOfRoot(root);
  if (block == nullptr) return;
  ITEM_NODE* nodes = BlockNodes(block);
  ITEM_RECORD* records = BlockRecords(block);
  for (UINTN i = 0; i < block->count; ++i) {
    FreeAttributeList(&nodes[i].attributes);
    FreeAndNull(&records[i].text);
  }
  block->magic = 0;
  FreePoolBuffer(block);
}

namespace {

bool IsSelectorCode(uint32_t code) {
  return code == kCodeQxSelector || code == kCodeZFanSelector || code == kCodeQxSelector2;
}

}  // namespace

WINDOW_ITEM_DATA* WindowItemData(const ITEM_RECORD* record) {
  if (record == nullptr || record == kNoRecord || record->kind != kItemWindow) return nullptr;
  if (IsSelectorCode(record->code)) return nullptr;
  return static_cast<WINDOW_ITEM_DATA*>(record->data);
}

WINDOW_SELECTOR_DATA* SelectorData(const ITEM_RECORD* record) {
  if (record == nullptr || record == kNoRecord || record->kind != kItemWindow) return nullptr;
  if (!IsSelectorCode(record->code)) return nullptr;
  return static_cast<WINDOW_SELECTOR_DATA*>(record->data);
}
