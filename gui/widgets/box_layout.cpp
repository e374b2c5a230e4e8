/*
 * Places the visible children of a view in a row or column and keeps a separate list of them in
 * the layout's own order. Adding or removing a child updates that list first and then runs Layout;
 * ApplyOrder pushes the list's order into the view and lays out again.
 */
#include "gui/widgets/box_layout.h"

#include <algorithm>

#include "gui/framework/view.h"

void CBoxLayout::Layout(CView* view) {
  if (view == nullptr || placing_) return;
  placing_ = true;
  int32_t position = start_;
  for (CView* child = view->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
    if (!child->IsVisible() || child->IsLayoutIgnored()) continue;
    if (vertical_) {
      child->SetY(position);
      // With start 10, spacing 5 and heights 20 and 30, the children land at 10 and 35.
      position += child->GetHeight() + spacing_;
    } else {
      child->SetX(position);
      position += child->GetWidth() + spacing_;
    }
  }
  placing_ = false;
}

void CBoxLayout::ChildAdded(CView* view, CView* child) {
  AppendChild(child);
  Layout(view);
}

void CBoxLayout::ChildRemoved(CView* view, CView* child) {
  // The child is still linked; it must take no room in the placement that follows its removal.
  order_.erase(std::remove_if(order_.begin(), order_.end(),
                              [child](const CViewRef& entry) {
                                // Entries whose view has gone are swept out on the same pass.
                                return entry.get() == child || entry.get() == nullptr;
                              }),
               order_.end());
  const bool was_ignored = child->IsLayoutIgnored();
  child->SetLayoutIgnored(true);
  Layout(view);
  child->SetLayoutIgnored(was_ignored);
}

void CBoxLayout::AppendChild(CView* child) {
  if (child == nullptr) return;
  // Grows by a fixed step instead of leaving the growth to the vector.
  if (order_.size() == order_.capacity()) order_.reserve(order_.capacity() + kBoxLayoutGrowth);
  order_.emplace_back(child);
}

void CBoxLayout::ApplyOrder(CView* view) {
  if (view == nullptr || order_.empty()) return;
  // Bringing each entry to the front in turn leaves the children in the layout's order.
  for (const CViewRef& entry : order_) {
    // Skips entries that are empty or now belong to another parent.
    if (CView* child = entry; child != nullptr && child->GetParent() == view) {
      view->BringChildToFront(child);
    }
  }
  Layout(view);
}
