// The fixture of the graphics tests: a fresh fake firmware with the framework set up on it (see
// GuiStage for what a test can do and see).
#pragma once

#include "gtest/gtest.h"
#include "tests/fake/firmware_test.h"
#include "tests/gui/gui_stage.h"

class GuiScenario : public FirmwareTest, public GuiStage {
 protected:
  explicit GuiScenario(Keyboard keyboard = Keyboard::kKeyCode) : GuiStage(keyboard) {}
  void SetUp() override;

  using GuiStage::Press;
  // Whether the screen equals a full repaint of the whole tree; a difference leaves a PNG of the
  // partial one in the test's temporary folder.
  ::testing::AssertionResult ScreenEqualsFullRepaint();
};
