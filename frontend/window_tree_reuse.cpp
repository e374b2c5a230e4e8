#include "frontend/window_tree_reuse.h"

#include "frontend/node_widgets.h"
#include "frontend/window_list.h"
#include "frontend/window_stack.h"
#include "gui/framework/application.h"

bool TreeHoldsRecord(ITEM_NODE* root, const ITEM_RECORD* record) {
  return root != nullptr && record != nullptr && FindNodeByItem(record, root) != nullptr;
}

void DiscardWindowTree(ITEM_NODE** tree) {
  ITEM_NODE* root = *tree;
  if (root == nullptr) return;
  *tree = nullptr;
  // The focus lists hold the shown tree's widgets beyond their destruction; clearing them later
  // would report a focus change to records freed here.
  if (ShownWindow() == root) CApplication::GetInstance()->ClearFocusLists();
  DestroyNodeWidgets(root);
  ForgetWindow(root);
  if (gLastShownRecord == root->record) gLastShownRecord = nullptr;
  FreeWindowLists(root);
  FreeWindowTree(root);
}
