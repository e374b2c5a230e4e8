#include "gui/widgets/value_bar.h"

#include <cmath>
#include <cstring>

#include "gui/framework/font_table.h"
#include "gui/framework/ref_ptr.h"
#include "gui/framework/setup_value_text.h"
#include "gui/framework/view.h"
#include "gui/widgets/edit_range.h"
#include "include/core/SkCanvas.h"
#include "include/core/SkFont.h"
#include "include/core/SkPaint.h"

namespace {

constexpr float kValueTextSize = 18;
constexpr char16_t kZeroText[] = u"0";
// The value text stands at this share of the dial's width and height.
constexpr float kValueTextPlace = 0.57f;
// The scale starts at the top of the dial once turned by this.
constexpr float kScaleTurn = 90;
constexpr float kNeedleTurn = 90;
constexpr float kFullCircle = 360;
// A number stands this far below the end of its tick.
constexpr float kNumberDrop = 20;
// Value types whose range data sets the value text's integer mode.
constexpr uint32_t kFirstSignedType = 110;
constexpr uint32_t kLastSignedType = 113;

float Degrees(const ATTRIBUTE_NODE& node) {
  return static_cast<float>(AttributeValue<int32_t>(node));
}

}  // namespace

CValueBar::CValueBar(CView* parent) : CWidget(parent) {
  first_needle_ = new CView(GetContentView());
  second_needle_ = new CView(GetContentView());
  CRef<CTextElement> text = CRef<CTextElement>::Adopt(new CTextElement(GetContentView()));
  value_text_ = text.get();
  value_text_->SetTextSize(kValueTextSize);
  value_text_->SetColor(kValueTextColor);
  CView* text_view = value_text_->GetView();
  // One line: the width follows the text, the height is the line's.
  text_view->SetFitWidth(true);
  text_view->SetHorizontalAlignment(kAlignCentre);
  value_text_->SetText(kZeroText);
  text_view->SetHeight(static_cast<int32_t>(value_text_->GetLineHeight()));
  // The gauge paints its own scale.
  GetView()->SetHasDrawing(true);
}

void CValueBar::ApplyAttributes(const ATTRIBUTE_NODE* list) {
  CWidget::ApplyAttributes(list);
  for (const ATTRIBUTE_NODE* node = list; node != nullptr && node->key != kAttrEnd;
       node = node->next) {
    CView* view = nullptr;
    switch (node->key) {
      case kAttrDialImage:
        view = GetView();
        break;
      case kAttrFirstNeedleImage:
        view = first_needle_;
        break;
      case kAttrSecondNeedleImage:
        view = second_needle_;
        break;
      case kAttrDialStartAngle:
        start_angle_ = Degrees(*node);
        break;
      case kAttrDialEndAngle:
        end_angle_ = Degrees(*node);
        break;
      default:
        break;
    }
    if (view != nullptr) {
      view->SetDrawImage(true);
      view->SetImage(AttributeValue<EFI_GUID>(*node), 0);
    }
  }
}

void CValueBar::SetValue(const void* value, UINTN size) {
  CWidget::SetValue(value, size);
  // The first 16 bits, or as many of them as the value has.
  uint8_t bytes[sizeof(uint16_t)] = {};
  const CValueBuffer& stored = GetValue();
  std::memcpy(bytes, stored.Data(), stored.Size() < sizeof(bytes) ? stored.Size() : sizeof(bytes));
  uint16_t reading;
  std::memcpy(&reading, bytes, sizeof(reading));
  const double angle =
      (end_angle_ - start_angle_) * reading / kScaleMaximum + start_angle_ + kNeedleTurn;
  for (CView* needle : {first_needle_.get(), second_needle_.get()}) {
    if (needle != nullptr) needle->SetRotation(static_cast<int32_t>(angle));
  }
  // The reading as the value's own numeric type gives it, so that a signed value shows its
  // sign; a widget of no numeric type reads it as an unsigned number.
  const uint64_t wide = reading;  // little-endian: every type finds the reading in its first bytes
  const uint32_t type = GetValueType();
  const bool numeric = (type >= kValueUnsigned8 && type <= kValueUnsigned64) ||
                       (type >= kValueSigned8 && type <= kValueSigned64);
  text_ = SetupValueToText(&wide, sizeof(wide), numeric ? type : kValueUnsigned32, integer_mode_);
  value_text_->SetText(text_.get());
}

void CValueBar::SetControlData(std::unique_ptr<CControlData> data) {
  CWidget::SetControlData(std::move(data));
  const CEditRange* range = static_cast<const CEditRange*>(GetControlData());
  const uint32_t type = GetValueType();
  integer_mode_ =
      range != nullptr && type >= kFirstSignedType && type <= kLastSignedType ? range->mode : 0;
}

void CValueBar::OnWidthChanged() {
  CWidgetCore::OnWidthChanged();
  const int32_t width = GetContentView()->GetWidth();
  for (CView* needle : {first_needle_.get(), second_needle_.get()}) {
    if (needle == nullptr) continue;
    needle->SetWidth(width);
    needle->SetPivotX(kNeedlePivot);
  }
  value_text_->GetView()->SetX(static_cast<int32_t>(width * kValueTextPlace));
}

void CValueBar::OnHeightChanged() {
  CWidgetCore::OnHeightChanged();
  const int32_t height = GetContentView()->GetHeight();
  for (CView* needle : {first_needle_.get(), second_needle_.get()}) {
    if (needle == nullptr) continue;
    needle->SetHeight(height);
    needle->SetPivotY(kNeedlePivot);
  }
  value_text_->GetView()->SetY(static_cast<int32_t>(height * kValueTextPlace));
}

template <typename TICK>
void CValueBar::ForEachTick(TICK tick) const {
  const float arc = end_angle_ - start_angle_;
  if (minor_step_ <= 0 || major_step_ <= 0) return;
  // The number grows by this at each numbered tick, so that the end angle reads 900.
  const double increment = arc != 0 ? kScaleMaximum * major_step_ / arc : 0;
  double number = 0;
  for (int index = 0;; ++index) {
    const float offset = minor_step_ * static_cast<float>(index);
    if (start_angle_ + offset > end_angle_) break;
    const bool major = std::fmod(offset, major_step_) == 0;
    tick(offset, major, number);
    if (major) number += increment;
  }
}

int CValueBar::CountMajorTicks() const {
  int count = 0;
  ForEachTick([&count](float, bool major, double) { count += major ? 1 : 0; });
  return count;
}

void CValueBar::Draw(SkCanvas* canvas) {
  CView* view = GetView();
  if (view == nullptr) return;
  const float w = static_cast<float>(view->GetWidth());
  const float h = static_cast<float>(view->GetHeight());
  const float cx = w / 2;
  const float cy = h / 2;
  const float y0 = h * (1 - tick_position_) * 0.5f;
  const bool full_circle = end_angle_ - start_angle_ == kFullCircle;
  SkPaint paint;
  paint.setAntiAlias(true);
  SkFont font(GetBuiltInTypeface(), static_cast<SkScalar>(number_size_));
  canvas->save();
  canvas->rotate(kScaleTurn, cx, cy);
  canvas->rotate(start_angle_, cx, cy);
  ForEachTick([&](float offset, bool major, double number) {
    if (major) {
      paint.setColor(kMajorTickColor);
      paint.setStrokeWidth(static_cast<SkScalar>(major_tick_width_));
      canvas->drawLine(cx, y0, cx, y0 + major_tick_length_, paint);
      const bool at_end = start_angle_ + offset == end_angle_;
      const uint32_t shown = static_cast<uint32_t>(number);
      // 0 writes no digits.
      if (shown != 0 && !(at_end && full_circle)) {
        char digits[16];
        int length = 0;
        for (uint32_t rest = shown; rest != 0; rest /= 10) ++length;
        for (int i = length - 1, rest = static_cast<int>(shown); i >= 0; --i, rest /= 10) {
          digits[i] = static_cast<char>('0' + rest % 10);
        }
        paint.setColor(kNumberColor);
        const float x = (w - static_cast<float>(number_size_ * length) / 2) / 2;
        canvas->drawSimpleText(digits, length, SkTextEncoding::kUTF8, x,
                               y0 + major_tick_length_ + kNumberDrop, font, paint);
      }
    } else {
      paint.setColor(kMinorTickColor);
      paint.setStrokeWidth(static_cast<SkScalar>(minor_tick_width_));
      canvas->drawLine(cx, y0, cx, y0 + minor_tick_length_, paint);
    }
    canvas->rotate(minor_step_, cx, cy);
  });
  canvas->restore();
}
