#include "frontend/pages/faq_box.h"

#include "frontend/front_end_state.h"
#include "frontend/node_refresh.h"
#include "frontend/node_widgets.h"
#include "frontend/pages/hover_texts.h"
#include "gui/framework/view.h"

ITEM_NODE* gFaqBoxTree = nullptr;
ITEM_NODE* gQxFaqBoxTree = nullptr;

EFI_STATUS BuildFaqBox() { return EFI_SUCCESS; }
EFI_STATUS BuildQxFaqBox() { return EFI_SUCCESS; }

EFI_STATUS OnFaqButton(ITEM_RECORD* record, INTN call) {
  if (gFaqBoxTree == nullptr) return EFI_NOT_READY;
  CreateNodeWidgets(gFaqBoxTree);
  BindOrRefreshNodeTree(gFaqBoxTree, kBind);
  RefreshNodeValues(gFaqBoxTree);
  ApplyNodeUpdates(gFaqBoxTree);
  CView* view = NodeView(gFaqBoxTree);
  if (view == nullptr) return EFI_NOT_READY;
  if (call == kPointerEntered) {
    view->BringToFront();
  } else if (call == kPointerLeft) {
    view->SendToBack();
  } else {
    ShowNodeTree(gFaqBoxTree, nullptr);
    ShowNodeTree(gMainPagesRoot, record);
    view->BringToFront();
  }
  return EFI_SUCCESS;
}
