#include "tests/gui/gui_scenario.h"

#include <string>

void GuiScenario::SetUp() {
  FirmwareTest::SetUp();
  ASSERT_TRUE(Start(&firmware()));
}

::testing::AssertionResult GuiScenario::ScreenEqualsFullRepaint() {
  const std::string picture = ::testing::TempDir() + "before_full_repaint.png";
  WriteScreenPng(picture);
  const int64_t differs = FirstPixelUnlikeFullRepaint();
  if (differs < 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "pixel (" << differs % kScreenWidth << ", " << differs / kScreenWidth
         << ") changed on a full repaint; the screen before it is " << picture;
}
