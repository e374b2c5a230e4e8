#include "gui/widgets/fan_points_layout.h"

#include "gui/widgets/fan_curve_container.h"

void FAN_POINTS_LAYOUT::ChildAdded(CView* view, CView* child) {
  if (owner_ != nullptr) owner_->AddPoint(view, child);
}

void FAN_POINTS_LAYOUT::ChildRemoved(CView* view, CView* child) {
  if (owner_ != nullptr) owner_->RemovePoint(view, child);
  DropPoint(child);
}

bool FAN_POINTS_LAYOUT::AppendPoint(CView* point) {
  if (count_ >= kFanPointsRoom || IndexOf(point) >= 0) return false;
  points_[count_++] = point;
  return true;
}

void FAN_POINTS_LAYOUT::DropPoint(CView* point) {
  const int32_t index = IndexOf(point);
  if (index < 0) return;
  for (uint16_t i = static_cast<uint16_t>(index); i + 1 < count_; ++i) points_[i] = points_[i + 1];
  points_[--count_] = nullptr;
}

int32_t FAN_POINTS_LAYOUT::IndexOf(const CView* point) const {
  for (uint16_t i = 0; i < count_; ++i) {
    if (points_[i].get() == point && point != nullptr) return i;
  }
  return -1;
}
