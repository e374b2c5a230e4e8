/*
 * Sets the children's positions along the axis, measures their extent, and answers the tracked
 * child's moves while the pointer drags it. A move is first held to the line or the margins, then
 * tested for an exchange with a neighbour against the slot the child belongs to. ComputeOrder
 * reads the resulting positions back, so positions are the one record of the order until the
 * caller relinks the children.
 */
#include "gui/widgets/drag_list_layout.h"

#include <algorithm>
#include <cstdlib>

#include "gui/framework/view.h"

void CDragListLayout::Layout(CView* view) {
  if (view == nullptr) return;
  PrepareLateChildren();
  int32_t p = margin_;
  for (CView* child = view->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
    // A hidden child takes no room and keeps its old position.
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
  // Measured in a second pass because p has already counted spacing after the last child. With
  // margin 10, spacing 5 and heights 20 and 30, the children stand at 10 and 35, the extent is 65
  // - 10 = 55 and the content 75.
  int32_t end = 0;
  // Lets the first shown child set both bounds; starting from 0 would count the leading margin
  // twice.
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
  // With nothing shown the content is 0, without margins.
  const int32_t content = extent == 0 ? 0 : extent + 2 * margin_;
  if (axis_ == kDragListVertical) {
    content_height_ = content;
  } else {
    content_width_ = content;
  }
}

void CDragListLayout::ChildAdded(CView* view, CView* child) {
  // The slot is read after Layout, which is what gives the new child its position.
  Watch(view, child);
  Layout(view);
  slot_x_ = child->GetX();
  slot_y_ = child->GetY();
}

bool CDragListLayout::ClampAlongAxis(CView* tracked, CView* list) {
  const bool vertical = Vertical();
  const int32_t at = vertical ? tracked->GetY() : tracked->GetX();
  const int32_t length = vertical ? tracked->GetHeight() : tracked->GetWidth();
  const int32_t list_at = vertical ? list->GetY() : list->GetX();
  const int32_t list_length = vertical ? list->GetHeight() : list->GetWidth();
  const int32_t low = list_at + margin_;
  // When the list is scrolled to a negative position the first two terms cancel, so the limit
  // doesn't shift. For a list 300 long, margin 10 and a child of 40 it is 250, at position 0 and
  // at -50 alike.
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
  // True makes the callers skip the exchange test for this move, even if the child already stood
  // at the target.
  return true;
}

void CDragListLayout::OnTrackedMovedX() {
  CView* tracked = tracked_;
  // Layout and the exchanges can move the child as well, so the handlers act just while it is
  // being dragged.
  CView* list = container_;
  // Only the pointer's moves are held on the line and inside the margins.
  if (tracked == nullptr || list == nullptr || !IsDragging(tracked)) return;
  if (Vertical()) {
    if (tracked->GetX() != slot_x_) tracked->SetX(slot_x_);
    return;
  }
  if (ClampAlongAxis(tracked, list)) return;
  // Half of the dragged child's own width. With width 40 and slot 100, reaching 120 trades forward
  // with the right edge at 160, and falling to 80 trades backward with the left edge at 80.
  const int32_t half = tracked->GetWidth() / 2;
  if (tracked->GetX() >= slot_x_ + half) {
    SwapForward(tracked->GetX() + tracked->GetWidth(), false);
  } else if (tracked->GetX() + half <= slot_x_) {
    SwapBackward(tracked->GetX(), false);
  }
}

void CDragListLayout::OnTrackedMovedY() {
  CView* tracked = tracked_;
  CView* list = container_;
  if (tracked == nullptr || list == nullptr || !IsDragging(tracked)) return;
  if (!Vertical()) {
    if (tracked->GetY() != slot_y_) tracked->SetY(slot_y_);
    return;
  }
  if (ClampAlongAxis(tracked, list)) return;
  // The same test for a vertical list: the bottom edge leads downward, the top edge upward.
  const int32_t half = tracked->GetHeight() / 2;
  if (tracked->GetY() >= slot_y_ + half) {
    SwapDown(tracked->GetY() + tracked->GetHeight());
  } else if (tracked->GetY() + half <= slot_y_) {
    SwapUp(tracked->GetY());
  }
}

// Hidden children are included at whatever position they last had, so no child is lost when the
// caller relinks by this order.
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
