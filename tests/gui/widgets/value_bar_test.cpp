// The dial gauge as it reads a value: both needles turned to the value's place on the arc, the
// value written inside, and a scale of ticks whose numbers run from nothing at the start to 900 at
// the end angle.
#include <cstdint>
#include <string>

#include "gtest/gtest.h"
#include "gui/framework/ref_ptr.h"
#include "gui/framework/setup_value_text.h"
#include "gui/framework/view.h"
#include "gui/widgets/value_bar.h"
#include "tests/gui/widgets/widget_fixture.h"

namespace {

constexpr uint32_t kRgb = 0xFFFFFF;

class DialGauge : public WidgetScenario {
 protected:
  CValueBar* Make(int32_t start, int32_t end) {
    gauge = CRef<CValueBar>::Adopt(new CValueBar(ContentRoot()));
    gauge->GetView()->SetPosition(100, 100);
    Bind(gauge.get(), {LayoutRow(kViewId, kAttrWidth, 200), LayoutRow(kViewId, kAttrHeight, 200),
                       LayoutRow(kViewId, kAttrBackgroundColor, 0xFFFFFFFF),
                       LayoutRow(kViewId, kAttrDialStartAngle, start),
                       LayoutRow(kViewId, kAttrDialEndAngle, end)});
    gauge->GetView()->SetBackgroundColor(0xFFFFFFFF);
    gauge->SetState(kWidgetNormal);
    return gauge.get();
  }
  void Read(uint16_t value) { gauge->SetValue(&value, sizeof(value)); }
  // Pixels of the dial in the colour of its numbered ticks.
  int MajorTickPixels() const {
    int count = 0;
    for (int32_t y = 100; y < 300; ++y) {
      for (int32_t x = 100; x < 300; ++x) {
        count += (Pixel(x, y) & kRgb) == (CValueBar::kMajorTickColor & kRgb) ? 1 : 0;
      }
    }
    return count;
  }

  CRef<CValueBar> gauge;
};

TEST_F(DialGauge, TheNeedlesTurnToTheValueAndTheTextShowsIt) {
  Make(0, 270);
  Read(450);
  EXPECT_EQ(gauge->GetFirstNeedle()->GetRotation(), 135 + 90);
  EXPECT_EQ(gauge->GetSecondNeedle()->GetRotation(), 135 + 90);
  Pass();
  EXPECT_EQ(gauge->GetValueText()->GetShownText(), u"450");
  EXPECT_EQ(gauge->CountMajorTicks(), 10);
  EXPECT_GT(MajorTickPixels(), 0);
  Picture("dial_gauge");

  // A one-byte value is read as far as it goes.
  const uint8_t small = 90;
  gauge->SetValue(&small, sizeof(small));
  EXPECT_EQ(gauge->GetFirstNeedle()->GetRotation(), 27 + 90);
  EXPECT_EQ(gauge->GetValueText()->GetShownText(), u"90");
}

// The value text reads the value as its own type: a signed reading below zero shows its sign.
TEST_F(DialGauge, TheValueTextShowsTheValueAsItsTypeSaysIt) {
  Make(0, 270);
  gauge->SetValueType(kValueSigned16);
  const int16_t below_zero = -5;
  gauge->SetValue(&below_zero, sizeof(below_zero));
  EXPECT_EQ(gauge->GetValueText()->GetShownText(), u"-5");
  gauge->SetValueType(kValueUnsigned16);
  Read(450);
  EXPECT_EQ(gauge->GetValueText()->GetShownText(), u"450");
}

TEST_F(DialGauge, TheScaleHasATickEveryMajorStepOverTheArc) {
  const struct {
    int32_t start, end;
    int major_ticks;
  } kCases[] = {{0, 270, 10}, {0, 360, 13}, {0, 0, 1}, {90, 0, 0}};
  for (const auto& c : kCases) {
    Make(c.start, c.end);
    EXPECT_EQ(gauge->CountMajorTicks(), c.major_ticks) << c.start << ".." << c.end;
    Pass();
  }
}

}  // namespace
