// A container whose child widgets follow one another as a flow layout places them: the key-hint
// bars (right-aligned), the label-and-field rows of dialogs, popup bodies. A highlight view under
// the children marks the container while it holds the focus or the pointer; in the arrow-key
// modes Left and Right (and Tab in mode 1) move the focus among the children, wrapping round.
#pragma once

#include <cstdint>

#include "gui/framework/deferred_call.h"
#include "gui/framework/ref_ptr.h"
#include "gui/framework/view_ref.h"
#include "gui/framework/widget.h"
#include "gui/widgets/flow_layout.h"

// Key 407: the flow mode.
inline constexpr uint32_t kAttrFlowMode = 407;
// What the container reports when the focus enters or leaves its children.
inline constexpr int32_t kFlowFocusLeft = 3;

class CFlowContainer final : public CWidget {
 public:
  static constexpr int32_t kHighlightInset = 3;

  explicit CFlowContainer(CView* parent);

  CView* GetContainerView() const override { return flow_view_; }
  CFlowLayout* GetFlowLayout() const { return layout_.get(); }
  CView* GetHighlightView() const { return highlight_view_; }

  void ApplyAttributes(const ATTRIBUTE_NODE* list) override;
  void SetState(uint32_t state) override;
  bool HandleKey(uint32_t action) override { return false; }
  void OnNotify(uint32_t code) override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;
  void OnYChanged() override;

 private:
  ~CFlowContainer() override;

  bool HasFocusedImage() const;
  void ShowHighlight(bool pointer_entered);
  void HideHighlight();
  // Moves the focus to the next (previous) focusable child, wrapping round once.
  void MoveFocus(bool forward);

  CViewRef highlight_view_;
  CViewRef flow_view_;
  CRef<CFlowLayout> layout_;
  CRef<CDeferredCall<CFlowContainer>> height_call_;
  int32_t last_content_height_ = -1;
  int32_t mode_ = kFlowLeftToRight;
  bool pointer_within_ = false;
  bool focus_within_ = false;
};
