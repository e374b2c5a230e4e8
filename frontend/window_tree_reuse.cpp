#include "frontend/window_tree_reuse.h"

#include "frontend/node_widgets.h"
#include "frontend/window_list.h"

bool TreeHoldsRecord(ITEM_NODE* root, const ITEM_RECORD* record) {
  return root != nullptr && record != nullptr && FindNodeByItem(record, root) != nullptr;
}

void DiscardWindowTree(ITEM_NODE** tree) {
  ITEM_NODE* root = *tree;
  if (root == nullptr) return;
  *tree = nullptr;
  DestroyNodeWidgets(root);
  if (gCurrentTree == root) gCurrentTree = nullptr;
  if (gReturnTree == root) gReturnTree = nullptr;
  if (TreeHoldsRecord(root, gReturnFocus)) gReturnFocus = nullptr;
  if (gLastShownRecord == root->record) gLastShownRecord = nullptr;
  FreeWindowLists(root);
  FreeWindowTree(root);
}
