#include "gui/widgets/tree_layout.h"

#include <algorithm>
#include <climits>

#include "gui/framework/view.h"

void TREE_LAYOUT::Layout(CView* view) { Place(view, nullptr); }

void TREE_LAYOUT::Place(CView* view, const CView* leaving) {
  if (view == nullptr || placing_) return;
  placing_ = true;
  int32_t y = start_y_;
  int32_t top = INT32_MAX;
  int32_t bottom = 0;
  bool any = false;
  for (CView* child = view->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
    if (child == leaving || !child->IsVisible() || child->IsLayoutIgnored()) continue;
    child->SetPosition(indent_ + kTreeArrowColumn, y);
    top = std::min(top, y);
    bottom = std::max(bottom, y + child->GetHeight());
    y += child->GetHeight() + spacing_;
    any = true;
  }
  const CView* first = view->GetFirstChild();
  if (!any || (first != nullptr && !first->IsVisible())) top = 0;
  content_height_ = bottom - top == 0 ? 0 : bottom - top + 2 * start_y_;
  placing_ = false;
}

void TREE_LAYOUT::ChildAdded(CView* view, CView* child) {
  AppendChild(child);
  Layout(view);
  ++item_count_;
}

void TREE_LAYOUT::ChildRemoved(CView* view, CView* child) {
  order_.erase(std::remove_if(order_.begin(), order_.end(),
                              [child](const CViewRef& entry) {
                                return entry.get() == child || entry.get() == nullptr;
                              }),
               order_.end());
  Place(view, child);
  if (item_count_ > 0) --item_count_;
}

void TREE_LAYOUT::AppendChild(CView* child) {
  if (child != nullptr) order_.emplace_back(child);
}

void TREE_LAYOUT::ApplyOrder(CView* view) {
  if (view == nullptr || order_.empty()) return;
  for (const CViewRef& entry : order_) {
    if (CView* child = entry; child != nullptr && child->GetParent() == view) {
      view->BringChildToFront(child);
    }
  }
  Layout(view);
}
