#include "gui/framework/drag_resizer.h"

#include "gui/framework/application.h"
#include "gui/framework/view.h"

bool CDragResizer::Begin(int32_t x, int32_t y) {
  if (target_ == nullptr) return false;
  if (!active_ && CApplication::GetInstance()->AddPointerListener(this) < 0) return false;
  active_ = true;
  press_x_ = x;
  press_y_ = y;
  start_width_ = target_->GetWidth();
  start_height_ = target_->GetHeight();
  return true;
}

void CDragResizer::Move(int32_t x, int32_t y) {
  if (!active_ || target_ == nullptr) return;
  if (DragsX(axes_)) {
    target_->SetWidth(ClampToLimits(start_width_ + (x - press_x_), limits_.min_x, limits_.max_x));
  }
  if (target_ != nullptr && DragsY(axes_)) {
    target_->SetHeight(ClampToLimits(start_height_ + (y - press_y_), limits_.min_y, limits_.max_y));
  }
}

void CDragResizer::End() {
  if (!active_) return;
  active_ = false;
  CApplication::GetInstance()->RemovePointerListener(this);
}
