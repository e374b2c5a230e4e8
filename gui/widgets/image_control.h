// A passive picture of the front end's image file: a base image and an overlay above it, chosen
// by state and hover (backgrounds, separators, title bars, chart backgrounds). It takes no keys
// of its own, and a click on it goes to its parent.
#pragma once

#include "gui/framework/view_ref.h"
#include "gui/framework/widget.h"

class CImageControl : public CWidget {
 public:
  explicit CImageControl(CView* parent);

  CView* GetBaseView() const { return base_view_; }
  CView* GetOverlayView() const { return overlay_view_; }
  CView* GetContainerView() const override { return base_view_; }

  // The widget's attributes, then which state images there are; without a hover image the
  // overlay is transparent, and the normal background goes on the base view.
  void ApplyAttributes(const ATTRIBUTE_NODE* list) override;
  void SetState(uint32_t state) override { SetStateAndAppearance(state); }
  void UpdateAppearance() override;

  void OnPointerOver(const POINTER_EVENT& event) override { EnterAndUpdate(event); }
  void OnPointerLeave(const POINTER_EVENT& event) override { LeaveAndUpdate(event); }
  void OnWidthChanged() override;
  void OnHeightChanged() override;

 protected:
  ~CImageControl() override = default;

 private:
  CViewRef base_view_;
  CViewRef overlay_view_;
};
