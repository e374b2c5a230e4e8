// Sizes a view with the pointer while a press lasts: the view's far corner follows the pointer,
// within the limits. Like the mover it holds a pointer-listener slot only between press and
// release.
#pragma once

#include <cstdint>

#include "gui/framework/drag_limits.h"
#include "gui/framework/pointer_listener.h"
#include "gui/framework/view_ref.h"

class CDragResizer final : public CPointerListener {
 public:
  explicit CDragResizer(CView* target = nullptr, int32_t axes = kDragBoth)
      : target_(target), axes_(axes) {}
  ~CDragResizer() override { End(); }
  CDragResizer(const CDragResizer&) = delete;
  CDragResizer& operator=(const CDragResizer&) = delete;

  void SetTarget(CView* target) { target_ = target; }
  void SetAxes(int32_t axes) { axes_ = axes; }
  // min_x and max_x bound the width, min_y and max_y the height.
  void SetLimits(const DRAG_LIMITS& limits) { limits_ = limits; }

  bool Begin(int32_t x, int32_t y);
  void End();
  // The pointer at screen position (x, y) while the drag runs: the size at the press grows by the
  // pointer's travel, within the limits, on the resizer's axes.
  void Move(int32_t x, int32_t y);
  bool IsActive() const { return active_; }

  void OnPointerMove(int32_t x, int32_t y, uint32_t flags) override { Move(x, y); }
  void OnLeftButtonUp(int32_t x, int32_t y, uint32_t flags) override { End(); }

 private:
  CViewRef target_;
  DRAG_LIMITS limits_;
  int32_t axes_;
  int32_t press_x_ = 0;
  int32_t press_y_ = 0;
  int32_t start_width_ = 0;
  int32_t start_height_ = 0;
  bool active_ = false;
};
