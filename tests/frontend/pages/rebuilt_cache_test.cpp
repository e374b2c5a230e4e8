// Discarding the changes, loading the defaults and leaving the pages for the start screen build
// the engine's cache again from the stores. The lists whose count only the cache holds keep
// their rows: the Main page's language row is still there afterwards, over the reference board.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "frontend/confirm_dialog.h"
#include "frontend/exit_actions.h"
#include "frontend/front_end_state.h"
#include "frontend/node_widgets.h"
#include "frontend/pages/front_page.h"
#include "tests/frontend/support/board_scenario.h"

namespace {

using testing::Contains;

class RebuiltCache : public BoardScenario {
 protected:
  void SetUp() override { SetUpBoard(/*qx_mode=*/false); }

  // What Ok in the confirm dialog does for `action`.
  static void Confirm(const MESSAGE_RECORD& question, uint32_t action) {
    AskConfirm(question, action);
    OnConfirmOk(FindNodeByOwnId(gConfirmDialog, kConfirmOkId)->record, 0);
  }
};

TEST_F(RebuiltCache, TheLanguageRowStaysAfterEachWayOfReloadingTheValues) {
  struct CASE {
    const char* name;
    std::function<void()> reload;
  };
  const CASE cases[] = {
      {"Load Previous Values",
       [] { Confirm(exit_questions::kLoadPreviousValues, kActionLoadPreviousValues); }},
      {"Load Optimized Defaults",
       [] { Confirm(exit_questions::kLoadOptimizedDefaults, kActionLoadOptimizedDefaults); }},
      {"Exit Without Saving to the start screen, then Enter Setup",
       [] {
         Confirm(exit_questions::kExitWithoutSaving, kActionLeavePages);
         gFrontPageEntersSetup();
       }},
  };
  std::vector<std::u16string> before;
  std::vector<std::vector<std::u16string>> after(std::size(cases));
  std::vector<std::function<void()>> steps = {[&] { before = ShownTexts(); }};
  for (size_t i = 0; i < std::size(cases); ++i) {
    steps.push_back(cases[i].reload);
    steps.push_back([&after, this, i] { after[i] = ShownTexts(); });
  }
  RunSetup(steps);

  ASSERT_THAT(before, Contains(u"System Language"));
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_THAT(after[i], Contains(u"System Language")) << cases[i].name;
  }
}

}  // namespace
