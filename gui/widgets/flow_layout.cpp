#include "gui/widgets/flow_layout.h"

#include <algorithm>

#include "gui/framework/view.h"

CFlowLayout::RECT CFlowLayout::RectOf(const CView* view) {
  return {view->GetX(), view->GetY(), view->GetX() + view->GetWidth(),
          view->GetY() + view->GetHeight()};
}

const CFlowLayout::RECT* CFlowLayout::FindOverlap(const std::vector<RECT>& taken,
                                                  const RECT& candidate) {
  if (candidate.right <= candidate.left || candidate.bottom <= candidate.top) return nullptr;
  for (const RECT& r : taken) {
    if (r.right <= r.left || r.bottom <= r.top) continue;
    if (candidate.left < r.right && r.left < candidate.right && candidate.top < r.bottom &&
        r.top < candidate.bottom) {
      return &r;
    }
  }
  return nullptr;
}

void CFlowLayout::Place(CView* view, CView* child, std::vector<RECT>* taken) const {
  const int32_t w = child->GetWidth();
  const int32_t h = child->GetHeight();
  const bool right_aligned = mode_ == kFlowRightAligned;
  int32_t x = right_aligned ? view->GetWidth() - w - kRightAlignedEdge : left_margin_;
  int32_t y = right_aligned ? view->GetHeight() - h : top_margin_;
  while (const RECT* r = FindOverlap(*taken, {x, y, x + w, y + h})) {
    // Each step moves past the rectangle hit, whatever the spacing, so the search ends.
    const int32_t old_y = y;
    if (right_aligned) {
      x = r->left - w - kRightAlignedGap;
      if (x < 0) {
        x = left_margin_;
        y = std::max(vertical_spacing_ + r->bottom, r->bottom);
      }
    } else {
      x = std::max(horizontal_spacing_ + r->right, r->right);
      if (w + x > view->GetWidth()) {
        x = left_margin_;
        y = std::max(vertical_spacing_ + r->bottom, r->bottom);
      }
    }
    if (y < old_y) y = r->bottom;
  }
  child->SetX(x);
  child->SetY(y);
  taken->push_back(RectOf(child));
}

void CFlowLayout::Layout(CView* view) {
  if (view == nullptr || placing_) return;
  placing_ = true;
  const bool backwards = mode_ == kFlowRightAligned;
  auto first = [&] { return backwards ? view->GetLastChild() : view->GetFirstChild(); };
  auto next = [&](CView* c) { return backwards ? c->GetPreviousSibling() : c->GetNextSibling(); };
  std::vector<RECT> taken;
  for (CView* child = first(); child != nullptr; child = next(child)) {
    if (child != leaving_ && child->IsLayoutIgnored()) taken.push_back(RectOf(child));
  }
  for (CView* child = first(); child != nullptr; child = next(child)) {
    if (child != leaving_ && !child->IsLayoutIgnored()) Place(view, child, &taken);
  }
  UpdateContentHeight(view);
  placing_ = false;
}

void CFlowLayout::UpdateContentHeight(CView* view) {
  int32_t top = 0;
  int32_t bottom = 0;
  bool any = false;
  for (CView* child = view->GetFirstChild(); child != nullptr && child->IsVisible();
       child = child->GetNextSibling()) {
    if (child == leaving_) continue;
    top = any ? std::min(top, child->GetY()) : child->GetY();
    bottom = any ? std::max(bottom, child->GetY() + child->GetHeight())
                 : child->GetY() + child->GetHeight();
    any = true;
  }
  content_height_ = bottom - top == 0 ? 0 : bottom - top + 2 * top_margin_;
}

void CFlowLayout::ChildAdded(CView* view, CView* child) {
  AppendChild(child);
  Layout(view);
}

void CFlowLayout::ChildRemoved(CView* view, CView* child) {
  std::erase_if(order_, [child](const CViewRef& entry) { return entry == child; });
  // The child is still linked; the others are placed as if it had gone.
  leaving_ = child;
  Layout(view);
  leaving_ = nullptr;
}

void CFlowLayout::AppendChild(CView* child) {
  if (child != nullptr) order_.emplace_back(child);
}

void CFlowLayout::ApplyOrder(CView* view) {
  if (view == nullptr) return;
  std::erase_if(order_, [view](const CViewRef& entry) {
    return entry == nullptr || static_cast<CView*>(entry)->GetParent() != view;
  });
  for (const CViewRef& entry : order_) view->BringChildToFront(entry);
  Layout(view);
}
