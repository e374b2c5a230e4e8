// A button made of two stacked images, a base and an overlay, chosen by state, hover, focus and a
// checked flag that the front end sets (the fan window's on/off switches). It reports event 9
// when pressed.
#pragma once

#include <cstdint>

#include "gui/framework/ref_ptr.h"
#include "gui/framework/view_ref.h"
#include "gui/framework/widget.h"
#include "gui/widgets/event_listener.h"

class CIconButton final : public CWidget {
 public:
  explicit CIconButton(CView* parent);

  // Checked, the hover image is the plain one and the hover-focused image the highlighted one.
  void SetChecked(bool checked) { checked_ = checked; }
  bool IsChecked() const { return checked_; }
  CView* GetBaseView() const { return base_view_; }
  CView* GetOverlayView() const { return overlay_view_; }
  CView* GetContainerView() const override { return base_view_; }
  // Event 9, when the button has a context and a focusable view.
  void FireActivate(int32_t unused);

  void Activate() override;
  void ApplyAttributes(const ATTRIBUTE_NODE* list) override;
  void SetState(uint32_t state) override { SetStateAndAppearance(state); }
  void UpdateAppearance() override;

  void OnClick(const POINTER_EVENT& event) override;
  void OnPointerOver(const POINTER_EVENT& event) override { EnterAndUpdate(event); }
  void OnPointerLeave(const POINTER_EVENT& event) override { LeaveAndUpdate(event); }
  void OnFocusIn() override { FocusInAndUpdate(); }
  void OnFocusOut() override { FocusOutAndUpdate(); }
  bool HandleKey(uint32_t action) override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;

 private:
  ~CIconButton() override = default;

  // Shows image `id` of the normal role's file on the base view.
  void ShowBase(uint16_t id);

  CViewRef base_view_;
  CViewRef overlay_view_;
  CRef<CEventListener> listener_;
  bool checked_ = false;
};
