#include "gui/framework/pointer_dispatcher.h"

#include <cstdlib>

#include "gui/framework/application.h"
#include "gui/framework/element.h"
#include "gui/framework/focus_manager.h"
#include "gui/framework/ref_ptr.h"
#include "gui/framework/view.h"

namespace {

constexpr CPointerDispatcher::PRESS_POINT kNoPress = {-1, -1};

// The event for `view` at screen position (x, y). Without a view the position stays a screen one.
POINTER_EVENT EventFor(const CView* view, int32_t x, int32_t y, uint32_t flags, CView* hit) {
  if (view == nullptr) return {x, y, flags, hit};
  return {x - view->GetScreenX(), y - view->GetScreenY(), flags, hit};
}

}  // namespace

CPointerDispatcher* CPointerDispatcher::GetInstance() {
  static CPointerDispatcher* dispatcher = new CPointerDispatcher();
  return dispatcher;
}

CPointerDispatcher::CPointerDispatcher() {
  slot_ = CApplication::GetInstance()->AddPointerListener(this);
  focus_manager_ = new CFocusManager();
}

CView* CPointerDispatcher::HitTest(int32_t x, int32_t y) const {
  CView* root = root_;
  return root != nullptr ? root->HitTest(x, y, true) : nullptr;
}

void CPointerDispatcher::ClearPressPoint() { press_ = kNoPress; }

void CPointerDispatcher::OnPointerMove(int32_t x, int32_t y, uint32_t flags) {
  if (root_ != nullptr) {
    CRef<CView> hit(HitTest(x, y));
    if (hovered_ != nullptr && hovered_ != hit.get()) {
      CRef<CView> left(hovered_.get());
      hovered_ = nullptr;
      left->OnPointerLeave(EventFor(left.get(), x, y, flags, left.get()));
    }
    if (CRef<CView> captured(captured_.get()); captured) {
      captured->OnPointerDrag(EventFor(captured.get(), x, y, flags, hit.get()));
    } else if (hit && root_ != nullptr && root_->Contains(hit.get())) {
      hovered_ = hit.get();
      hit->OnPointerOver(EventFor(hit.get(), x, y, flags, hit.get()));
    }
  }
  // Every move ends a would-be click.
  ClearPressPoint();
}

void CPointerDispatcher::OnLeftButtonDown(int32_t x, int32_t y, uint32_t flags) {
  CRef<CView> hit(HitTest(x, y));
  if (!hit) return;
  captured_ = hit.get();
  press_ = {x, y};
  hit->OnPointerDown(EventFor(hit.get(), x, y, flags, hit.get()));
}

void CPointerDispatcher::OnLeftButtonUp(int32_t x, int32_t y, uint32_t flags) {
  CRef<CView> captured(captured_.get());
  const bool near_press = HasPressPoint() && std::abs(x - press_.x) <= kClickTolerance &&
                          std::abs(y - press_.y) <= kClickTolerance;
  if (captured) {
    CRef<CView> hit(HitTest(x, y));
    CRef<CView> focused(focus_manager_->GetFocusedView());
    captured_ = nullptr;
    if (focused && focused.get() != captured.get() && !cancelling_) {
      focused->OnClickElsewhere(EventFor(hit.get(), x, y, flags, hit.get()));
    }
    captured->OnPointerUp(EventFor(captured.get(), x, y, flags, hit.get()));
    // A release handler may have taken the view out of the tree; a detached view gets no click.
    const bool still_shown = root_ != nullptr && root_->Contains(captured.get());
    if (near_press && still_shown) {
      CRef<CView> focused_now(focus_manager_->GetFocusedView());
      if (focused_now && focused_now.get() != captured.get()) {
        focus_manager_->SetFocus(captured.get());
      }
      if (root_ != nullptr && root_->Contains(captured.get())) {
        captured->OnClick(EventFor(captured.get(), x, y, flags, hit.get()));
      }
    }
  }
  ClearPressPoint();
}

void CPointerDispatcher::OnRightButtonDown(int32_t x, int32_t y, uint32_t flags) {
  if (CView* hit = HitTest(x, y)) captured_ = hit;
}

void CPointerDispatcher::OnRightButtonUp(int32_t x, int32_t y, uint32_t flags) {
  if (CView* hit = HitTest(x, y)) captured_ = hit;
}

void CPointerDispatcher::OnThirdButton(int32_t x, int32_t y, uint32_t flags) {
  CRef<CView> hit(HitTest(x, y));
  if (hit) hit->OnThirdButton(EventFor(hit.get(), x, y, flags, hit.get()));
}
