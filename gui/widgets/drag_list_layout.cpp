#include "gui/widgets/drag_list_layout.h"

#include <algorithm>
#include <cstdlib>

#include "gui/framework/drag_limits.h"
#include "gui/framework/element.h"
#include "gui/framework/view.h"
#include "gui/framework/view_listener.h"
#include "gui/framework/widget_core.h"

CDragListLayout::~CDragListLayout() {
  for (WATCH& watch : watches_) {
    watch.moved_x->Detach();
    watch.moved_y->Detach();
    watch.update->Detach();
  }
}

bool CDragListLayout::Prepare(CView* child, bool on) {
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

void CDragListLayout::Layout(CView* view) {
  if (view == nullptr) return;
  // A widget is handed to its parent's layout while it is still being made; its drag is
  // switched on at the first layout after that.
  for (WATCH& watch : watches_) {
    if (!watch.prepared && watch.child != nullptr) watch.prepared = Prepare(watch.child, true);
  }
  int32_t p = margin_;
  for (CView* child = view->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
    if (!child->IsVisible()) continue;
    if (Vertical()) {
      child->SetY(p);
      p += child->GetHeight() + spacing_;
    } else {
      child->SetX(p);
      p += child->GetWidth() + spacing_;
    }
  }
  // The extent runs over the shown children only, so a hidden last child leaves no gap.
  int32_t start = 0;
  int32_t end = 0;
  bool any = false;
  for (CView* child = view->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
    if (!child->IsVisible()) continue;
    const int32_t at = Vertical() ? child->GetY() : child->GetX();
    const int32_t length = Vertical() ? child->GetHeight() : child->GetWidth();
    start = any ? std::min(start, at) : at;
    end = any ? std::max(end, at + length) : at + length;
    any = true;
  }
  const int32_t extent = end - start;
  const int32_t content = extent == 0 ? 0 : extent + 2 * margin_;
  if (axis_ == kDragListVertical) {
    content_height_ = content;
  } else {
    content_width_ = content;
  }
}

void CDragListLayout::ChildAdded(CView* view, CView* child) {
  const bool prepared = Prepare(child, true);
  tracked_ = child;
  list_view_ = view;
  WATCH watch;
  watch.child = child;
  watch.prepared = prepared;
  watch.moved_x = CRef<CDeferredCall<CDragListLayout>>::Adopt(
      CDeferredCall<CDragListLayout>::Create(this, &CDragListLayout::OnTrackedMovedX));
  watch.moved_y = CRef<CDeferredCall<CDragListLayout>>::Adopt(
      CDeferredCall<CDragListLayout>::Create(this, &CDragListLayout::OnTrackedMovedY));
  watch.update = CRef<CDeferredCall<CDragListLayout>>::Adopt(
      CDeferredCall<CDragListLayout>::Create(this, &CDragListLayout::UpdateTrackedChild));
  child->AddListener(watch.moved_x.get(), kViewEventXChanged);
  child->AddListener(watch.moved_y.get(), kViewEventYChanged);
  child->AddListener(watch.update.get(), kViewEventBroughtToFront);
  watches_.push_back(std::move(watch));
  Layout(view);
  slot_x_ = child->GetX();
  slot_y_ = child->GetY();
}

void CDragListLayout::ChildRemoved(CView* view, CView* child) {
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
  // Lay the others out as if the child had gone.
  const bool visible = child->IsVisible();
  child->SetVisible(false);
  Layout(view);
  child->SetVisible(visible);
}

void CDragListLayout::UpdateTrackedChild() {
  CView* list = list_view_;
  if (list == nullptr) return;
  CView* last = list->GetLastChild();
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

bool CDragListLayout::ClampAlongAxis(CView* tracked, CView* list) {
  const bool vertical = Vertical();
  const int32_t at = vertical ? tracked->GetY() : tracked->GetX();
  const int32_t length = vertical ? tracked->GetHeight() : tracked->GetWidth();
  const int32_t list_at = vertical ? list->GetY() : list->GetX();
  const int32_t list_length = vertical ? list->GetHeight() : list->GetWidth();
  const int32_t low = list_at + margin_;
  const int32_t high = std::abs(list_at) + list_at + list_length - margin_ - length;
  // One clamp, the start margin winning when the child is longer than the room, and a move only
  // when the position changes: a move marks these observers again.
  int32_t target = at;
  if (at < low) {
    target = low;
  } else if (at > high) {
    target = std::max(high, low);
  } else {
    return false;
  }
  if (target != at) {
    if (vertical) {
      tracked->SetY(target);
    } else {
      tracked->SetX(target);
    }
  }
  return true;
}

bool CDragListLayout::IsDragging(CView* tracked) {
  CElement* element = tracked->GetDelegate();
  CWidgetCore* widget = element != nullptr ? element->AsWidgetCore() : nullptr;
  return widget != nullptr && widget->drag_mover().IsActive();
}

void CDragListLayout::OnTrackedMovedX() {
  CView* tracked = tracked_;
  CView* list = list_view_;
  // Only the pointer's moves are held on the line and inside the margins.
  if (tracked == nullptr || list == nullptr || !IsDragging(tracked)) return;
  if (Vertical()) {
    if (tracked->GetX() != slot_x_) tracked->SetX(slot_x_);
    return;
  }
  if (ClampAlongAxis(tracked, list)) return;
  const int32_t half = tracked->GetWidth() / 2;
  if (tracked->GetX() >= slot_x_ + half) {
    SwapForward(tracked->GetX() + tracked->GetWidth());
  } else if (tracked->GetX() + half <= slot_x_) {
    SwapBackward(tracked->GetX());
  }
}

void CDragListLayout::OnTrackedMovedY() {
  CView* tracked = tracked_;
  CView* list = list_view_;
  if (tracked == nullptr || list == nullptr || !IsDragging(tracked)) return;
  if (!Vertical()) {
    if (tracked->GetY() != slot_y_) tracked->SetY(slot_y_);
    return;
  }
  if (ClampAlongAxis(tracked, list)) return;
  const int32_t half = tracked->GetHeight() / 2;
  if (tracked->GetY() >= slot_y_ + half) {
    SwapForward(tracked->GetY() + tracked->GetHeight());
  } else if (tracked->GetY() + half <= slot_y_) {
    SwapBackward(tracked->GetY());
  }
}

void CDragListLayout::SwapForward(int32_t edge) {
  CView* tracked = tracked_;
  CView* list = list_view_;
  exchanged_ = false;
  for (CView* child = list->GetFirstChild(); child != nullptr && child != tracked;
       child = child->GetNextSibling()) {
    if (!child->IsVisible()) continue;
    const int32_t at = Vertical() ? child->GetY() : child->GetX();
    const int32_t slot = Vertical() ? slot_y_ : slot_x_;
    const int32_t middle = at + (Vertical() ? child->GetHeight() : child->GetWidth()) / 2;
    if (at > slot && edge >= middle) {
      Exchange(tracked, child);
      return;
    }
  }
}

void CDragListLayout::SwapBackward(int32_t edge) {
  CView* tracked = tracked_;
  CView* list = list_view_;
  exchanged_ = false;
  for (CView* child = list->GetFirstChild(); child != nullptr && child != tracked;
       child = child->GetNextSibling()) {
    if (!child->IsVisible()) continue;
    const int32_t at = Vertical() ? child->GetY() : child->GetX();
    const int32_t slot = Vertical() ? slot_y_ : slot_x_;
    const int32_t middle = at + (Vertical() ? child->GetHeight() : child->GetWidth()) / 2;
    if (at < slot && middle >= edge) {
      Exchange(tracked, child);
      return;
    }
  }
}

void CDragListLayout::Exchange(CView* tracked, CView* other) {
  new_slot_x_ = other->GetX();
  new_slot_y_ = other->GetY();
  const int32_t old_x = slot_x_;
  const int32_t old_y = slot_y_;
  exchanged_ = true;
  tracked->SetPosition(new_slot_x_, new_slot_y_);
  other->SetPosition(old_x, old_y);
}

void CDragListLayout::DropTracked() {
  CView* tracked = tracked_;
  if (tracked == nullptr) return;
  if (exchanged_) {
    tracked->SetPosition(new_slot_x_, new_slot_y_);
  } else {
    tracked->SetPosition(slot_x_, slot_y_);
  }
}

std::vector<CView*> CDragListLayout::ComputeOrder(CView* view) const {
  std::vector<CView*> order;
  for (CView* child = view->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
    order.push_back(child);
  }
  std::stable_sort(order.begin(), order.end(), [this](const CView* a, const CView* b) {
    return Vertical() ? a->GetY() < b->GetY() : a->GetX() < b->GetX();
  });
  return order;
}
