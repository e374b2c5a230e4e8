// A horizontal rule: a 2-pixel line through the middle of the widget, in its text colour (white
// when none is given).
#pragma once

#include "gui/framework/view_ref.h"
#include "gui/framework/widget.h"

inline constexpr int32_t kSeparatorLineThickness = 2;

class CSeparatorLine final : public CWidget {
 public:
  explicit CSeparatorLine(CView* parent);

  CView* GetLineView() const { return line_view_; }

  void ApplyAttributes(const ATTRIBUTE_NODE* list) override;
  void OnXChanged() override;
  void OnYChanged() override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;

 private:
  ~CSeparatorLine() override = default;

  void PlaceLine();

  CViewRef line_view_;
};
