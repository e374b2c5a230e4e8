// Boots that come back, as a boot loader's "return to the firmware" does: POST boots every
// option, each returns, setup opens, and the user boots again from the QX page's boot menu, over
// and over, without a reset in between.
#include <gtest/gtest.h>

#include "browser/engine/post_services.h"
#include "frontend/front_end_state.h"
#include "frontend/node_widgets.h"
#include "frontend/pages/qx_page.h"
#include "frontend/window_stack.h"
#include "post/flow/post_status.h"
#include "tests/monkey/board_setup.h"
#include "uefi/simple_text.h"

namespace {

using ::testing::ExitedWithCode;

constexpr int kBootsFromSetup = 4;
constexpr int kPassesBetweenKeys = 12;
constexpr int kPassLimit = 400;

using BootReturns = BoardSetup;

// The Enter that chose the return in the booted program was the program's: setup, back on the QX
// page, must not take it for its own (there it would open the clock's dialog).
TEST_F(BootReturns, SetupBootsAgainAndAgainAndKeysTypedInTheBootedProgramStayThere) {
  ASSERT_TRUE(StartBoard());
  GivenBootOptions();
  EXPECT_EXIT(
      {
        static const int failures_before = FailuresSoFar();
        static FakeConsole* const console = &firmware().console();
        static int starts = 0;
        for (int number = 1; number <= kBootOptions; ++number) {
          firmware().images().Add({.device_path = BootOptionPath(number),
                                   .entry = [](EFI_HANDLE, EFI_SYSTEM_TABLE*) -> EFI_STATUS {
                                     console->Press(Key::Enter());
                                     if (++starts == kBootOptions + kBootsFromSetup) {
                                       EndBoot("returned\n", failures_before);
                                     }
                                     return EFI_SUCCESS;
                                   }});
        }
        OnEveryPass(
            [] {
              static int pass = 0;
              static bool menu_open = false;
              if (!PostStatus().in_setup || ++pass % kPassesBetweenKeys != 0) return;
              if (pass > kPassLimit) EndBoot("stuck\n", failures_before);
              if (menu_open) {
                console->Press(Key::Enter());
                menu_open = false;
                return;
              }
              EXPECT_EQ(ShownWindow(), gQxPageRoot) << "after " << starts << " boots";
              console->Press(Key::Scan(SCAN_F8));
              menu_open = true;
            },
            nullptr);
        gPostManagerInterface.run_post_boot_flow();
        EndBoot("POST ended\n", failures_before + 1);
      },
      ExitedWithCode(0), "returned\n$");
}

}  // namespace
