// An image that changes to another in 400 ms: the new image slides in from the right while the
// old one fades out above it, or, in wipe mode, the new one is uncovered from the left (the
// tuning page's profile pictures). A click on it reports event 9.
#pragma once

#include <cstdint>

#include "gui/framework/animator.h"
#include "gui/framework/view_ref.h"
#include "gui/framework/widget.h"

inline constexpr uint32_t kCrossFadeMs = 400;

class CCrossFadeImage final : public CWidget {
 public:
  explicit CCrossFadeImage(CView* parent);

  // The front view shows the new image; the back view, drawn above it, the old one, which the
  // front end puts there before it starts a transition.
  CView* GetFrontView() const { return front_view_; }
  CView* GetBackView() const { return back_view_; }
  CView* GetContainerView() const override { return GetView(); }
  void SetWipeMode(int32_t mode) { wipe_mode_ = mode; }
  bool IsTransitionRunning() const { return running_; }

  // The normal image becomes `id`, shown on the front view at once.
  void SetImageId(uint16_t id);
  // Ends a running transition first, then runs a new one from the start.
  void StartTransition();

  void ApplyAttributes(const ATTRIBUTE_NODE* list) override;
  void SetState(uint32_t state) override { SetStateAndAppearance(state); }
  void UpdateAppearance() override;
  void OnClick(const POINTER_EVENT& event) override;
  void OnPointerOver(const POINTER_EVENT& event) override { EnterAndUpdate(event); }
  void OnPointerLeave(const POINTER_EVENT& event) override { LeaveAndUpdate(event); }
  void OnWidthChanged() override;
  void OnHeightChanged() override;

 private:
  ~CCrossFadeImage() override = default;

  class CTransitionListener final : public ::CAnimatorListener {
   public:
    explicit CTransitionListener(CCrossFadeImage* owner) : owner_(owner) {}
    void OnAnimationStep(uint32_t argument, double eased) override {
      owner_->OnTransitionStep(eased);
    }
    void OnAnimationEnd(uint32_t argument) override { owner_->OnTransitionEnd(); }

   private:
    CCrossFadeImage* owner_;
  };

  void OnTransitionStep(double t);
  void OnTransitionEnd();
  bool Wipes() const { return wipe_mode_ != 0; }

  CViewRef front_view_;
  CViewRef back_view_;
  CTransitionListener transition_listener_{this};
  CAnimator animator_{kCrossFadeMs, EaseLinear, &transition_listener_};
  uint8_t start_alpha_ = 0;
  uint8_t end_alpha_ = 0xFF;
  bool running_ = false;
  int32_t start_x_ = 0;
  int32_t end_x_ = 0;
  int32_t start_y_ = 0;
  int32_t end_y_ = 0;
  int32_t home_x_ = 0;
  int32_t home_y_ = 0;
  int32_t full_width_ = 0;
  int32_t full_height_ = 0;
  int32_t wipe_mode_ = 0;
};
