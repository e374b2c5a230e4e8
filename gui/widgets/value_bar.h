// A round dial gauge: a scale of ticks and numbers from 0 to 900 along an arc between a start and
// an end angle, two needle views that turn with the value, the value as text inside the dial, and
// a dial picture behind it all.
#pragma once

#include <cstdint>

#include "browser/lib/pool.h"
#include "gui/framework/text_element.h"
#include "gui/framework/view_ref.h"
#include "gui/framework/widget.h"

enum ValueBarAttributeKey : uint32_t {
  kAttrDialImage = 514,
  kAttrFirstNeedleImage = 515,
  kAttrSecondNeedleImage = 516,
  kAttrDialStartAngle = 517,
  kAttrDialEndAngle = 518,
};

class CValueBar final : public CWidget {
 public:
  static constexpr double kScaleMaximum = 900.0;
  static constexpr uint32_t kValueTextColor = 0xFF404040;
  static constexpr uint32_t kMajorTickColor = 0xFFD06515;
  static constexpr uint32_t kMinorTickColor = 0xFF404040;
  static constexpr uint32_t kNumberColor = 0xFF404040;
  // The needles turn about this point of their views.
  static constexpr int32_t kNeedlePivot = 100;

  explicit CValueBar(CView* parent);

  void ApplyAttributes(const ATTRIBUTE_NODE* list) override;
  // The value's first 16 bits are the reading on the 0 to 900 scale.
  void SetValue(const void* value, UINTN size) override;
  void SetControlData(std::unique_ptr<CControlData> data) override;
  void Draw(SkCanvas* canvas) override;
  bool MayDraw() const override { return true; }
  void OnWidthChanged() override;
  void OnHeightChanged() override;

  void SetAngles(float start, float end) {
    start_angle_ = start;
    end_angle_ = end;
  }
  CView* GetFirstNeedle() const { return first_needle_; }
  CView* GetSecondNeedle() const { return second_needle_; }
  CTextElement* GetValueText() const { return value_text_; }
  // The numbered ticks that Draw paints.
  int CountMajorTicks() const;

 private:
  ~CValueBar() override = default;

  // Runs `tick`(angle past the start, numbered, its number) for each tick from the start angle.
  template <typename TICK>
  void ForEachTick(TICK tick) const;

  CViewRef first_needle_;
  CViewRef second_needle_;
  CTextElement* value_text_ = nullptr;  // held by its view under the content view
  PoolPtr<CHAR16> text_;
  float start_angle_ = 0;
  float end_angle_ = 0;
  float major_step_ = 30;
  float minor_step_ = 6;
  float tick_position_ = 0.8f;
  int32_t major_tick_width_ = 3;
  int32_t major_tick_length_ = 8;
  int32_t minor_tick_width_ = 2;
  int32_t minor_tick_length_ = 5;
  int32_t number_size_ = 10;
  uint32_t integer_mode_ = 0;
};
