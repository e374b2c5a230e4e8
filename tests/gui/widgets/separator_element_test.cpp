// The separator's lines as the screen shows them.
#include "gui/widgets/separator_element.h"
#include "gtest/gtest.h"
#include "gui/framework/ref_ptr.h"
#include "gui/framework/view.h"
#include "tests/gui/gui_scenario.h"

namespace {

constexpr uint32_t kRgb = 0xFFFFFF;

class Separator : public GuiScenario {
 protected:
  // A white separator of `kind`, 100 wide and `height` high, at (600, 600).
  void Make(int32_t kind, int32_t height) {
    if (line) ContentRoot()->RemoveChild(line->GetView());
    line = CRef<CSeparatorElement>::Adopt(new CSeparatorElement(ContentRoot(), kind, false));
    line->GetView()->SetPosition(600, 600);
    line->GetView()->SetWidth(100);
    line->GetView()->SetHeight(height);
    line->GetView()->SetForegroundColor(0xFFFFFFFF);
    Pass();
  }
  CRef<CSeparatorElement> line;
};

TEST_F(Separator, AHairlineRunsAlongTheBottomEdge) {
  Make(kSeparatorHairline, 2);
  EXPECT_EQ(Pixel(650, 601) & kRgb, kRgb);
  EXPECT_EQ(Pixel(650, 600) & kRgb, 0u);
}

TEST_F(Separator, ALineFillsItsHeightAndAFadeDimsTowardItsEnd) {
  Make(kSeparatorLine, 4);
  for (int32_t y = 600; y < 604; ++y) EXPECT_EQ(Pixel(650, y) & kRgb, kRgb) << y;
  Make(kSeparatorFadeLeft, 4);
  const uint32_t right = Pixel(695, 602) & 0xFF;
  const uint32_t left = Pixel(605, 602) & 0xFF;
  EXPECT_GT(right, left);
}

}  // namespace
