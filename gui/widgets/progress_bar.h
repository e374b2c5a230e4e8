// A horizontal bar whose orange part shows a value as a share of a maximum (a percentage when the
// maximum is 0); the rest of the bar is white unless a layout gives the widget a normal background.
// That background also colours the bar view until the first value arrives; every value paints the
// bar orange. The progress window feeds it the running job's percentage.
#pragma once

#include <cstdint>

#include "gui/framework/view_ref.h"
#include "gui/framework/widget.h"

class CProgressBar final : public CWidget {
 public:
  static constexpr uint32_t kEmptyColor = 0xFFFFFFFF;
  static constexpr uint32_t kBarColor = 0xFFF08040;
  static constexpr uint32_t kPercent = 100;

  explicit CProgressBar(CView* parent);

  void ApplyAttributes(const ATTRIBUTE_NODE* list) override;
  // The value is a 32-bit number; `size` is the maximum it is a share of, 0 meaning 100.
  void SetValue(const void* value, UINTN size) override;
  void SetState(uint32_t state) override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;
  CView* GetBarView() const { return bar_view_; }

 private:
  ~CProgressBar() override = default;

  CViewRef bar_view_;
};
