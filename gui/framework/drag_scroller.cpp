#include "gui/framework/drag_scroller.h"

#include <algorithm>
#include <cmath>

#include "gui/framework/view.h"

namespace {
constexpr double kMillisecondsPerSecond = 1000.0;
}  // namespace

CDragScroller::CDragScroller(CView* target, int32_t axes)
    : mover_(target, axes), fling_(0, EaseOutQuadratic, this), target_(target), axes_(axes) {}

void CDragScroller::SetTarget(CView* target) {
  target_ = target;
  mover_.SetTarget(target);
}

void CDragScroller::SetAxes(int32_t axes) {
  axes_ = axes;
  mover_.SetAxes(axes);
}

void CDragScroller::SetLimits(const DRAG_LIMITS& limits) {
  limits_ = limits;
  mover_.SetLimits(limits);
}

bool CDragScroller::Begin(int32_t x, int32_t y) {
  fling_.Stop();
  return mover_.Begin(x, y);
}

int32_t CDragScroller::StopPosition(int32_t start, double velocity, double seconds,
                                    int32_t snap) const {
  // Even deceleration against the direction of travel.
  const double deceleration = velocity < 0 ? -deceleration_ : deceleration_;
  int32_t stop =
      start + static_cast<int32_t>(velocity * seconds - deceleration * seconds * seconds / 2.0);
  if (snap != 0) {
    const int32_t step = velocity < 0 ? -snap : snap;
    stop = step * ((stop + step / 2) / step);
  }
  return stop;
}

void CDragScroller::End() {
  mover_.End();
  if (target_ == nullptr) return;
  // Whole pixels per second, on the axes that scroll.
  const double velocity_x = DragsX(axes_) ? std::trunc(mover_.GetVelocityX()) : 0.0;
  const double velocity_y = DragsY(axes_) ? std::trunc(mover_.GetVelocityY()) : 0.0;
  if (velocity_x == 0 && velocity_y == 0) return;
  const double seconds_x = std::fabs(velocity_x) / deceleration_;
  const double seconds_y = std::fabs(velocity_y) / deceleration_;
  const double seconds = std::max({seconds_x, seconds_y, kShortestFlingSeconds});
  start_x_ = target_->GetX();
  start_y_ = target_->GetY();
  stop_x_ = StopPosition(start_x_, velocity_x, seconds_x, snap_x_);
  stop_y_ = StopPosition(start_y_, velocity_y, seconds_y, snap_y_);
  fling_.SetDuration(static_cast<uint32_t>(seconds * kMillisecondsPerSecond));
  fling_.Start();
}

void CDragScroller::OnAnimationStep(uint32_t argument, double eased) {
  if (target_ == nullptr) {
    fling_.Stop();
    return;
  }
  const int32_t x = ClampToLimits(start_x_ + static_cast<int32_t>((stop_x_ - start_x_) * eased),
                                  limits_.min_x, limits_.max_x);
  const int32_t y = ClampToLimits(start_y_ + static_cast<int32_t>((stop_y_ - start_y_) * eased),
                                  limits_.min_y, limits_.max_y);
  if (axes_ == kDragBoth) {
    target_->SetPosition(x, y);
  } else if (DragsX(axes_)) {
    target_->SetX(x);
  } else {
    target_->SetY(y);
  }
}
