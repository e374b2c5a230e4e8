// Moves a view with the pointer while a press lasts. Begin takes one of the application's pointer
// listener slots, so the mover sees every move wherever the pointer goes; End gives the slot back
// and reports how fast the pointer went at the release, from the last five moves.
#pragma once

#include <cstdint>

#include "gui/framework/drag_limits.h"
#include "gui/framework/pointer_listener.h"
#include "gui/framework/view_ref.h"

inline constexpr int kVelocitySamples = 5;
// A release within this many pixels of the press, on both axes, has no speed.
inline constexpr int32_t kFlingThreshold = 10;

class CDragMover final : public CPointerListener {
 public:
  explicit CDragMover(CView* target = nullptr, int32_t axes = kDragBoth)
      : target_(target), axes_(axes) {}
  // A mover that dies mid-drag leaves the application's listeners first.
  ~CDragMover() override { End(); }
  CDragMover(const CDragMover&) = delete;
  CDragMover& operator=(const CDragMover&) = delete;

  void SetTarget(CView* target) { target_ = target; }
  CView* GetTarget() const { return target_; }
  void SetAxes(int32_t axes) { axes_ = axes; }
  void SetLimits(const DRAG_LIMITS& limits) { limits_ = limits; }
  const DRAG_LIMITS& GetLimits() const { return limits_; }
  // How far the target goes per pixel of pointer travel (1 follows the pointer; a scroll thumb
  // moves its content the other way, by the content's ratio to the viewport).
  void SetFactor(double factor_x, double factor_y) {
    factor_x_ = factor_x;
    factor_y_ = factor_y;
  }

  // A press at screen position (x, y). Returns false without a target or a free listener slot.
  bool Begin(int32_t x, int32_t y);
  // The release: leaves the listener slots and works out the release velocity. Nothing when no
  // drag runs.
  void End();
  // The pointer at screen position (x, y) while the drag runs: the target moves by the pointer's
  // travel since the press times the factor, within the limits, on the mover's axes.
  void Move(int32_t x, int32_t y);
  bool IsActive() const { return active_; }
  // Pixels per second at the last release, 0 when it had no speed.
  double GetVelocityX() const { return velocity_x_; }
  double GetVelocityY() const { return velocity_y_; }

  void OnPointerMove(int32_t x, int32_t y, uint32_t flags) override { Move(x, y); }
  // A release the mover sees itself (a cancelled gesture, a release outside the widget).
  void OnLeftButtonUp(int32_t x, int32_t y, uint32_t flags) override { End(); }

 private:
  void Sample(int32_t x, int32_t y);

  CViewRef target_;
  DRAG_LIMITS limits_;
  int32_t axes_;
  double factor_x_ = 1.0;
  double factor_y_ = 1.0;
  int32_t press_x_ = 0;
  int32_t press_y_ = 0;
  int32_t start_x_ = 0;  // the target's position at the press
  int32_t start_y_ = 0;
  int32_t last_x_ = 0;
  int32_t last_y_ = 0;
  uint64_t last_ticks_ = 0;
  double samples_x_[kVelocitySamples] = {};
  double samples_y_[kVelocitySamples] = {};
  int32_t sample_index_ = 0;
  int32_t sample_count_ = 0;
  double velocity_x_ = 0;
  double velocity_y_ = 0;
  bool active_ = false;
};
