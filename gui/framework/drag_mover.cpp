#include "gui/framework/drag_mover.h"

#include <cstdlib>

#include "gui/framework/application.h"
#include "gui/framework/millisecond_clock.h"
#include "gui/framework/view.h"
#include "platform/hardware.h"

namespace {
constexpr double kMillisecondsPerSecond = 1000.0;
// Moves closer together than this count as this far apart.
constexpr double kShortestSampleMs = 1.0;
}  // namespace

bool CDragMover::Begin(int32_t x, int32_t y) {
  // A press that cannot be followed has no speed: its release must not fling on with the last's.
  velocity_x_ = velocity_y_ = 0;
  if (target_ == nullptr) return false;
  if (!active_ && CApplication::GetInstance()->AddPointerListener(this) < 0) return false;
  active_ = true;
  press_x_ = last_x_ = x;
  press_y_ = last_y_ = y;
  start_x_ = target_->GetX();
  start_y_ = target_->GetY();
  last_ticks_ = ReadTimeStampCounter();
  sample_index_ = sample_count_ = 0;
  return true;
}

void CDragMover::Move(int32_t x, int32_t y) {
  if (!active_ || target_ == nullptr) return;
  const int32_t new_x = ClampToLimits(start_x_ + static_cast<int32_t>((x - press_x_) * factor_x_),
                                      limits_.min_x, limits_.max_x);
  const int32_t new_y = ClampToLimits(start_y_ + static_cast<int32_t>((y - press_y_) * factor_y_),
                                      limits_.min_y, limits_.max_y);
  if (axes_ == kDragBoth) {
    target_->SetPosition(new_x, new_y);
  } else if (DragsX(axes_)) {
    target_->SetX(new_x);
  } else {
    target_->SetY(new_y);
  }
  Sample(x, y);
}

void CDragMover::Sample(int32_t x, int32_t y) {
  const uint64_t now = ReadTimeStampCounter();
  // In fractions of a millisecond: whole ones would make a 10-ms step of 9.99 ms count as 9.
  double ms = static_cast<double>(now - last_ticks_) * kMillisecondsPerSecond /
              static_cast<double>(GetTscFrequency());
  if (ms < kShortestSampleMs) ms = kShortestSampleMs;
  samples_x_[sample_index_] = (x - last_x_) * factor_x_ * kMillisecondsPerSecond / ms;
  samples_y_[sample_index_] = (y - last_y_) * factor_y_ * kMillisecondsPerSecond / ms;
  sample_index_ = (sample_index_ + 1) % kVelocitySamples;
  ++sample_count_;
  last_x_ = x;
  last_y_ = y;
  last_ticks_ = now;
}

void CDragMover::End() {
  if (!active_) return;
  active_ = false;
  CApplication::GetInstance()->RemovePointerListener(this);
  velocity_x_ = velocity_y_ = 0;
  const bool moved = std::abs(last_x_ - press_x_) > kFlingThreshold ||
                     std::abs(last_y_ - press_y_) > kFlingThreshold;
  if (sample_count_ < kVelocitySamples || !moved) return;
  for (int i = 0; i < kVelocitySamples; ++i) {
    velocity_x_ += samples_x_[i] / kVelocitySamples;
    velocity_y_ += samples_y_[i] / kVelocitySamples;
  }
}
