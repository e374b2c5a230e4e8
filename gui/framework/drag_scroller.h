// Scrolls a view by dragging it, and lets it run on when the pointer is let go at speed: a fling
// that decelerates evenly and never leaves the bounds. Lists and panels scroll their content
// with it.
#pragma once

#include <cstdint>

#include "gui/framework/animator.h"
#include "gui/framework/drag_limits.h"
#include "gui/framework/drag_mover.h"
#include "gui/framework/view_ref.h"

inline constexpr float kFlingDeceleration = 1400.0f;  // pixels per second, per second
inline constexpr double kShortestFlingSeconds = 0.5;

class CDragScroller final : private CAnimatorListener {
 public:
  explicit CDragScroller(CView* target = nullptr, int32_t axes = kDragBoth);
  CDragScroller(const CDragScroller&) = delete;
  CDragScroller& operator=(const CDragScroller&) = delete;

  void SetTarget(CView* target);
  CView* GetTarget() const { return target_; }
  void SetAxes(int32_t axes);
  // The bounds of both the drag and the fling.
  void SetLimits(const DRAG_LIMITS& limits);
  const DRAG_LIMITS& GetLimits() const { return limits_; }
  // Rounds a fling's stop to multiples of the step on each axis (0: no rounding).
  void SetSnapSteps(int32_t step_x, int32_t step_y) {
    snap_x_ = step_x;
    snap_y_ = step_y;
  }
  void SetDeceleration(float deceleration) { deceleration_ = deceleration; }
  CDragMover& GetMover() { return mover_; }

  // A press at screen position (x, y): a running fling stops and the target follows the pointer.
  bool Begin(int32_t x, int32_t y);
  // The release: a fling at the measured speed, when there was one.
  void End();
  bool IsFlinging() const { return fling_.IsRunning(); }
  // Where the running or last fling stops.
  int32_t GetStopX() const { return stop_x_; }
  int32_t GetStopY() const { return stop_y_; }

 private:
  void OnAnimationStep(uint32_t argument, double eased) override;
  int32_t StopPosition(int32_t start, double velocity, double seconds, int32_t snap) const;

  CDragMover mover_;
  CAnimator fling_;
  CViewRef target_;
  DRAG_LIMITS limits_;
  int32_t axes_;
  float deceleration_ = kFlingDeceleration;
  int32_t start_x_ = 0;
  int32_t start_y_ = 0;
  int32_t stop_x_ = 0;
  int32_t stop_y_ = 0;
  int32_t snap_x_ = 0;
  int32_t snap_y_ = 0;
};
