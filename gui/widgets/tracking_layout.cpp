#include "gui/widgets/tracking_layout.h"

#include <algorithm>

#include "gui/framework/drag_limits.h"
#include "gui/framework/element.h"
#include "gui/framework/view.h"
#include "gui/framework/view_listener.h"
#include "gui/framework/widget_core.h"

CTrackingLayout::~CTrackingLayout() {
  for (WATCH& watch : watches_) {
    watch.moved_x->Detach();
    watch.moved_y->Detach();
    watch.update->Detach();
  }
}

bool CTrackingLayout::Prepare(CView* child, bool on) {
  child->SetLayoutIgnored(on);
  CWidgetCore* widget =
      child->GetDelegate() != nullptr ? child->GetDelegate()->AsWidgetCore() : nullptr;
  if (widget != nullptr) {
    widget->SetDragMove(on);
    widget->drag_mover().SetAxes(kDragBoth);
    child->SetAcceptsPointer(on || widget->GetDragResize() || widget->GetDragScroll());
    return true;
  }
  child->SetAcceptsPointer(on);
  return false;
}

void CTrackingLayout::PrepareLateChildren() {
  // A widget is handed to its parent's layout while it is still being made; its drag is
  // switched on at the first layout after that.
  for (WATCH& watch : watches_) {
    if (!watch.prepared && watch.child != nullptr) watch.prepared = Prepare(watch.child, true);
  }
}

bool CTrackingLayout::Watch(CView* view, CView* child) {
  const bool prepared = Prepare(child, true);
  tracked_ = child;
  container_ = view;
  WATCH watch;
  watch.child = child;
  watch.prepared = prepared;
  watch.moved_x = CRef<CDeferredCall<CTrackingLayout>>::Adopt(
      CDeferredCall<CTrackingLayout>::Create(this, &CTrackingLayout::OnTrackedMovedX));
  watch.moved_y = CRef<CDeferredCall<CTrackingLayout>>::Adopt(
      CDeferredCall<CTrackingLayout>::Create(this, &CTrackingLayout::OnTrackedMovedY));
  watch.update = CRef<CDeferredCall<CTrackingLayout>>::Adopt(
      CDeferredCall<CTrackingLayout>::Create(this, &CTrackingLayout::UpdateTrackedChild));
  child->AddListener(watch.moved_x.get(), kViewEventXChanged);
  child->AddListener(watch.moved_y.get(), kViewEventYChanged);
  child->AddListener(watch.update.get(), kViewEventBroughtToFront);
  watches_.push_back(std::move(watch));
  return prepared;
}

void CTrackingLayout::Unwatch(CView* child) {
  Prepare(child, false);
  for (auto it = watches_.begin(); it != watches_.end(); ++it) {
    if (it->child != child) continue;
    child->RemoveListener(it->moved_x.get());
    child->RemoveListener(it->moved_y.get());
    child->RemoveListener(it->update.get());
    it->moved_x->Detach();
    it->moved_y->Detach();
    it->update->Detach();
    watches_.erase(it);
    break;
  }
  if (tracked_ == child) tracked_ = nullptr;
}

void CTrackingLayout::Layout(CView* view) {
  if (view == nullptr) return;
  PrepareLateChildren();
  int32_t x = left_margin_;
  int32_t y = top_margin_;
  int32_t row_height = 0;
  for (CView* child = view->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
    if (!child->IsVisible()) continue;
    if (x + child->GetWidth() + horizontal_spacing_ > view->GetWidth()) {
      x = left_margin_;
      y += row_height + vertical_spacing_;
      row_height = 0;
    }
    child->SetPosition(x, y);
    row_height = std::max(row_height, child->GetHeight());
    x += child->GetWidth() + horizontal_spacing_;
  }
}

void CTrackingLayout::ChildAdded(CView* view, CView* child) {
  child->SetId(0);
  Watch(view, child);
  Layout(view);
}

void CTrackingLayout::ChildRemoved(CView* view, CView* child) {
  Unwatch(child);
  // Lay the others out as if the child had gone.
  const bool visible = child->IsVisible();
  child->SetVisible(false);
  Layout(view);
  child->SetVisible(visible);
}

void CTrackingLayout::UpdateTrackedChild() {
  CView* container = container_;
  if (container == nullptr) return;
  CView* last = container->GetLastChild();
  while (last != nullptr && !last->IsVisible()) last = last->GetPreviousSibling();
  if (last == nullptr) return;
  if (last != tracked_) {
    tracked_ = last;
    take_slot_ = true;
  } else if (exchanged_) {
    exchanged_ = false;
    take_slot_ = true;
  }
  if (take_slot_) {
    slot_x_ = last->GetX();
    slot_y_ = last->GetY();
    take_slot_ = false;
  }
}

bool CTrackingLayout::IsDragging(CView* tracked) {
  CElement* element = tracked->GetDelegate();
  CWidgetCore* widget = element != nullptr ? element->AsWidgetCore() : nullptr;
  return widget != nullptr && widget->drag_mover().IsActive();
}

void CTrackingLayout::OnTrackedMovedX() {
  CView* tracked = tracked_;
  CView* container = container_;
  if (tracked == nullptr || container == nullptr || !IsDragging(tracked)) return;
  const int32_t width = tracked->GetWidth();
  const int32_t low = container->GetX() + left_margin_;
  const int32_t high = container->GetX() + container->GetWidth() - left_margin_ - width;
  // One clamp, the left margin winning when the child is wider than the room, and a move only
  // when the place changes: a move marks these observers again.
  if (tracked->GetX() < low || tracked->GetX() > high) {
    const int32_t target = std::max(std::min(tracked->GetX(), high), low);
    if (target != tracked->GetX()) tracked->SetX(target);
    return;
  }
  if (tracked->GetX() >= slot_x_ + width / 2) {
    SwapForward(tracked->GetX() + width, false);
  } else if (tracked->GetX() + width / 2 <= slot_x_) {
    SwapBackward(tracked->GetX(), false);
  }
}

void CTrackingLayout::OnTrackedMovedY() {
  CView* tracked = tracked_;
  CView* container = container_;
  if (tracked == nullptr || container == nullptr || !IsDragging(tracked)) return;
  const int32_t low = container->GetY() + top_margin_;
  const int32_t high =
      container->GetY() + container->GetHeight() - top_margin_ - tracked->GetHeight();
  const int32_t target = std::max(std::min(tracked->GetY(), high), low);
  if (target != tracked->GetY()) tracked->SetY(target);
}

void CTrackingLayout::SwapForward(int32_t edge, bool vertical) {
  CView* tracked = tracked_;
  CView* container = container_;
  exchanged_ = false;
  const int32_t slot = vertical ? slot_y_ : slot_x_;
  for (CView* child = container->GetFirstChild(); child != nullptr && child != tracked;
       child = child->GetNextSibling()) {
    if (!child->IsVisible()) continue;
    const int32_t at = vertical ? child->GetY() : child->GetX();
    const int32_t middle = at + (vertical ? child->GetHeight() : child->GetWidth()) / 2;
    if (at > slot && edge >= middle) {
      Exchange(tracked, child);
      return;
    }
  }
}

void CTrackingLayout::SwapBackward(int32_t edge, bool vertical) {
  CView* tracked = tracked_;
  CView* container = container_;
  exchanged_ = false;
  const int32_t slot = vertical ? slot_y_ : slot_x_;
  for (CView* child = container->GetFirstChild(); child != nullptr && child != tracked;
       child = child->GetNextSibling()) {
    if (!child->IsVisible()) continue;
    const int32_t at = vertical ? child->GetY() : child->GetX();
    const int32_t middle = at + (vertical ? child->GetHeight() : child->GetWidth()) / 2;
    if (at < slot && middle >= edge) {
      Exchange(tracked, child);
      return;
    }
  }
}

void CTrackingLayout::Exchange(CView* tracked, CView* other) {
  new_slot_x_ = other->GetX();
  new_slot_y_ = other->GetY();
  const int32_t old_x = slot_x_;
  const int32_t old_y = slot_y_;
  exchanged_ = true;
  tracked->SetPosition(new_slot_x_, new_slot_y_);
  other->SetPosition(old_x, old_y);
}

void CTrackingLayout::DropTracked() {
  CView* tracked = tracked_;
  if (tracked == nullptr) return;
  if (exchanged_) {
    tracked->SetPosition(new_slot_x_, new_slot_y_);
  } else {
    tracked->SetPosition(slot_x_, slot_y_);
  }
}

std::vector<CView*> CTrackingLayout::OrderByX(CView* view) const {
  std::vector<CView*> order;
  for (CView* child = view->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
    if (child->IsVisible()) order.push_back(child);
  }
  std::stable_sort(order.begin(), order.end(),
                   [](const CView* a, const CView* b) { return a->GetX() < b->GetX(); });
  return order;
}
