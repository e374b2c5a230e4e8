// A container whose children stand in wrapping rows and are put in another order with the
// pointer: the dragged child follows the pointer inside the margins, trades places with the
// neighbour whose middle it passes and snaps onto its place on release; the focus order then
// follows the new left-to-right order. The arrow keys walk the focus order.
#pragma once

#include <cstdint>

#include "gui/framework/ref_ptr.h"
#include "gui/framework/view_ref.h"
#include "gui/framework/widget.h"
#include "gui/widgets/tracking_layout.h"

class CPointerTrackingContainer final : public CWidget {
 public:
  explicit CPointerTrackingContainer(CView* parent);

  CView* GetContainerView() const override { return track_view_; }
  CTrackingLayout* GetTrackingLayout() const { return layout_.get(); }

  void ApplyAttributes(const ATTRIBUTE_NODE* list) override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;
  void OnPointerUp(const POINTER_EVENT& event) override;
  bool HandleKey(uint32_t action) override;

 private:
  ~CPointerTrackingContainer() override = default;

  CViewRef track_view_;
  CRef<CTrackingLayout> layout_;
};
