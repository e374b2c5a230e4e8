// Setup left without a reset and entered again, as POST does when nothing boots: the second entry
// rebuilds its pages after the first released the forms they were built from.
#include <gtest/gtest.h>

#include <string>

#include "frontend/front_end_state.h"
#include "frontend/node_widgets.h"
#include "frontend/pages/advanced_mode.h"
#include "frontend/window_stack.h"
#include "tests/monkey/board_setup.h"

namespace {

constexpr int kPassesShown = 5;

using SetupReentry = BoardSetup;

TEST_F(SetupReentry, SetupLeftWithoutAResetShowsItsPagesWhenEnteredAgain) {
  ASSERT_TRUE(StartBoard());
  for (int entry = 0; entry < 3; ++entry) {
    SCOPED_TRACE("entry " + std::to_string(entry + 1));
    int pass = 0;
    bool shown = false;
    EXPECT_EQ(RunSetup([&] {
                if (++pass < kPassesShown) return;
                shown = ShownWindow() != nullptr && gMainPagesRoot != nullptr;
                LeaveSetup();
              }),
              EFI_SUCCESS);
    EXPECT_TRUE(shown);
    EXPECT_FALSE(firmware().WasReset());
  }
}

}  // namespace
