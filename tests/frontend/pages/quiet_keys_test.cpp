// A key that changes nothing on the screen costs no drawing: Down on the last row of a page and Up
// on its first neither render a view (a render would invalidate it) nor copy a pixel to the
// screen.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "tests/frontend/support/board_scenario.h"
#include "uefi/simple_text.h"

namespace {

class QuietKeys : public BoardScenario {
 protected:
  void SetUp() override { SetUpBoard(/*qx_mode=*/false); }
};

TEST_F(QuietKeys, AMoveBeyondTheEndOfAPageDrawsNothing) {
  struct CASE {
    const char* name;
    uint16_t to_the_end;
    uint16_t beyond;
  };
  const CASE cases[] = {{"Down on the last row", SCAN_END, SCAN_DOWN},
                        {"Up on the first row", SCAN_HOME, SCAN_UP}};
  struct SEEN {
    bool same_screen;
    uint64_t blits;
  };
  std::vector<SEEN> seen;
  std::vector<uint32_t> before;
  uint64_t blits_before = 0;
  std::vector<std::function<void()>> steps;
  for (const CASE& c : cases) {
    steps.push_back([this, c] { Press(c.to_the_end); });
    steps.push_back([&, c] {
      before = screen_.Screen();
      blits_before = screen_.BltCount();
      Press(c.beyond);
    });
    steps.push_back([&] {
      seen.push_back({screen_.Screen() == before, screen_.BltCount() - blits_before});
    });
  }
  RunSetup(steps);
  ASSERT_EQ(seen.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_TRUE(seen[i].same_screen) << cases[i].name;
    EXPECT_EQ(seen[i].blits, 0u) << cases[i].name;
  }
}

}  // namespace
