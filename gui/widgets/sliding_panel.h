// A panel that slides in from the right when the pointer reaches its top-right corner and slides
// out again when the pointer leaves it towards the left. Its children stand in a box layout and
// take part in the focus only while it is open; Up and Down move the focus among them.
#pragma once

#include <cstdint>

#include "gui/framework/animator.h"
#include "gui/framework/ref_ptr.h"
#include "gui/framework/view_ref.h"
#include "gui/framework/widget.h"
#include "gui/widgets/box_layout.h"

class CSlidingPanel final : public CWidget {
 public:
  static constexpr uint32_t kSlideDurationMs = 700;
  // The corner that opens the panel, in pixels from its top-right edge.
  static constexpr int32_t kCornerSize = 20;

  explicit CSlidingPanel(CView* parent);

  CView* GetContainerView() const override { return panel_view_; }
  bool IsOpen() const { return open_; }
  bool IsSliding() const { return animating_; }

  void ApplyAttributes(const ATTRIBUTE_NODE* list) override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;
  void OnPointerOver(const POINTER_EVENT& event) override;
  void OnPointerLeave(const POINTER_EVENT& event) override;
  bool HandleKey(uint32_t action) override;
  void OnNotify(uint32_t code) override;

 private:
  ~CSlidingPanel() override = default;

  class CSlideListener final : public ::CAnimatorListener {
   public:
    explicit CSlideListener(CSlidingPanel* owner) : owner_(owner) {}
    void OnAnimationStep(uint32_t argument, double eased) override { owner_->SlideStep(eased); }
    void OnAnimationEnd(uint32_t argument) override { owner_->SlideEnd(); }

   private:
    CSlidingPanel* owner_;
  };

  void Slide(int32_t from_x, int32_t to_x, bool opening);
  void SlideStep(double eased);
  void SlideEnd();
  // Enters the panel's children in the focus lists, enabled or not.
  void OfferChildren(bool enabled);

  CViewRef panel_view_;
  CRef<CBoxLayout> layout_;
  CSlideListener slide_listener_{this};
  CAnimator slide_animator_{kSlideDurationMs, EaseInCubic, &slide_listener_};
  int32_t start_x_ = 0;
  int32_t start_y_ = 0;
  int32_t end_x_ = 0;
  int32_t end_y_ = 0;
  int32_t home_x_ = 0;
  int32_t home_y_ = 0;
  bool opening_ = false;
  bool animating_ = false;
  bool open_ = false;
  bool home_pending_ = true;
};
