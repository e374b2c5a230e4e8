#include "frontend/run_time_nodes.h"

#include "browser/lib/pool.h"
#include "frontend/node_widgets.h"
#include "gui/framework/attribute_list.h"

ITEM_NODE* NewRunTimeNode(uint32_t code, uint16_t token, UINTN data_size) {
  auto* data = static_cast<WINDOW_ITEM_DATA*>(AllocZeroedBuffer(data_size));
  auto* record = static_cast<ITEM_RECORD*>(AllocZeroedBuffer(sizeof(ITEM_RECORD)));
  auto* node = static_cast<ITEM_NODE*>(AllocZeroedBuffer(sizeof(ITEM_NODE)));
  if (data == nullptr || record == nullptr || node == nullptr) {
    FreePoolBuffer(data);
    FreePoolBuffer(record);
    FreePoolBuffer(node);
    return nullptr;
  }
  data->token = token;
  record->kind = kItemWindow;
  record->code = code;
  record->data = data;
  node->record = record;
  node->update_level = kUpdateLayout;
  return node;
}

void FreeRunTimeNode(ITEM_NODE* node) {
  if (node == nullptr) return;
  FreeAttributeList(&node->attributes);
  if (node->record != nullptr && node->record != kNoRecord) {
    FreePoolBuffer(node->record->data);
    FreePoolBuffer(node->record->text);
    FreePoolBuffer(node->record);
  }
  FreePoolBuffer(node);
}

void FreeRunTimeChildren(ITEM_NODE* list) {
  if (list == nullptr) return;
  DestroyNodeWidgets(list);
  while (ITEM_NODE* child = list->first_child) {
    RemoveChildNode(list, child);
    FreeRunTimeNode(child);
  }
}
