// Discarding the changes, loading the defaults and leaving the pages for the start screen build
// the engine's cache again from the stores. The lists whose count only the cache holds keep
// their rows: the Main page's language row is still there afterwards, over the reference board.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "browser/engine/hii_string.h"
#include "browser/engine/language_list.h"
#include "frontend/confirm_dialog.h"
#include "frontend/exit_actions.h"
#include "frontend/front_end_state.h"
#include "frontend/node_widgets.h"
#include "frontend/pages/front_page.h"
#include "frontend/pages/language_popup.h"
#include "tests/frontend/support/board_scenario.h"
#include "uefi/global_variable.h"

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

// A language chosen and then discarded leaves the screen with the discard, whichever way the user
// discards; a saved one stays.
TEST_F(RebuiltCache, ADiscardedLanguageLeavesTheScreen) {
  constexpr uint32_t kNvBsRt = 7;
  const std::string codes = "en-US;fr-FR";
  firmware().variables().Put(u"PlatformLangCodes", kGlobalVariableGuid, kNvBsRt,
                             std::vector<uint8_t>(codes.c_str(), codes.c_str() + codes.size() + 1));
  LoadPlatformLanguages();
  const auto choose_french = [] {
    OpenLanguagePopup();
    for (UINTN i = 0; i < gLanguageCount; ++i) {
      if (std::string_view(gLanguageList[i].ascii_code) != "fr-FR") continue;
      ITEM_NODE* list = gLanguagePopupTree->first_child;
      auto row = static_cast<int32_t>(i);
      Activate(list->record, &row);
    }
  };
  struct SEEN {
    std::string language;
    bool english_texts;
  };
  std::vector<SEEN> seen;
  const auto look = [&] {
    seen.push_back(
        {gPlatformLanguage, ::testing::Value(ShownTexts(), Contains(u"Hardware Monitor"))});
  };
  const auto back_to_the_pages = [] {
    Confirm(exit_questions::kExitWithoutSaving, kActionLeavePages);
    gFrontPageEntersSetup();
  };
  RunSetup({choose_french, look,
            [] { Confirm(exit_questions::kLoadPreviousValues, kActionLoadPreviousValues); }, look,
            choose_french, back_to_the_pages, look, choose_french,
            [] { Confirm(exit_questions::kSaveSetupValues, kActionSaveValues); },
            [] { Confirm(exit_questions::kLoadPreviousValues, kActionLoadPreviousValues); }, look});
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].language, "fr-FR");
  EXPECT_FALSE(seen[0].english_texts);
  for (size_t i : {1, 2}) {
    EXPECT_EQ(seen[i].language, "en-US") << i;
    EXPECT_TRUE(seen[i].english_texts) << i;
  }
  EXPECT_EQ(seen[3].language, "fr-FR");
  EXPECT_FALSE(seen[3].english_texts);
}

}  // namespace
