// The lists a person drags into another order: the front page's buttons ("FPLayoutOrder"), the
// Boot popup's options ("BootOrder" after its question) and the QX page's boot priority (the
// engine's cached "BootOrder"), over the reference board.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "browser/engine/setup_data.h"
#include "browser/variables/setup_slots.h"
#include "browser/variables/variable_cache.h"
#include "frontend/confirm_dialog.h"
#include "frontend/exit_actions.h"
#include "frontend/front_end_state.h"
#include "frontend/node_widgets.h"
#include "frontend/pages/front_page.h"
#include "frontend/pages/qx_page.h"
#include "frontend/save_summary.h"
#include "frontend/window_stack.h"
#include "tests/frontend/support/board_scenario.h"
#include "uefi/global_variable.h"

namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::Not;

// Turns words into the byte form that the stored variables are compared in: low byte first, two
// bytes a word, so {9, 8} gives 09 00 08 00. The shift by 8 yields the high byte.
std::vector<uint8_t> Bytes(std::vector<uint16_t> words) {
  std::vector<uint8_t> bytes;
  for (uint16_t word : words) {
    bytes.push_back(static_cast<uint8_t>(word));
    bytes.push_back(static_cast<uint8_t>(word >> 8));
  }
  return bytes;
}

// Setup starts in advanced mode, so a test that needs the QX page switches to it itself. The
// helpers read the global window trees and the cache as they stand at the call, which is why the
// tests call them from inside the RunSetup steps and keep the results in locals for checking
// afterwards.
class BootLists : public BoardScenario {
 protected:
  void SetUp() override { SetUpBoard(/*qx_mode=*/false); }

  // Walks the direct children in sibling order, which is the order the buttons stand in. A list
  // that isn't found gives an empty result, so the test fails on its comparison instead of on a
  // null pointer.
  static std::vector<int32_t> OwnIdsUnder(ITEM_NODE* tree, int32_t own_id) {
    std::vector<int32_t> ids;
    ITEM_NODE* list = FindNodeByOwnId(tree, own_id);
    for (ITEM_NODE* child = list != nullptr ? list->first_child : nullptr; child != nullptr;
         child = child->next) {
      ids.push_back(child->own_id);
    }
    return ids;
  }
  // The same walk, but it collects each button's token, which in the Boot popup's list holds the
  // number of the boot option.
  static std::vector<uint16_t> OptionsUnder(ITEM_NODE* tree, int32_t own_id) {
    std::vector<uint16_t> options;
    ITEM_NODE* list = FindNodeByOwnId(tree, own_id);
    for (ITEM_NODE* child = list != nullptr ? list->first_child : nullptr; child != nullptr;
         child = child->next) {
      options.push_back(WindowItemData(child->record)->token);
    }
    return options;
  }
  // The drag list of that own id reports the order in which its buttons now stand.
  static void DropInOrder(ITEM_NODE* tree, int32_t own_id, std::vector<uint16_t> order) {
    ITEM_NODE* list = FindNodeByOwnId(tree, own_id);
    ASSERT_NE(list, nullptr);
    // The handler gets only a pointer to the 16-bit words and no count, so a caller passes exactly
    // one word for each button in the list. The words live in this by-value parameter, which lasts
    // until Activate returns.
    Activate(list->record, reinterpret_cast<int32_t*>(order.data()));
  }
  // Calls the dialog's handler directly for the button with that own id; the confirm dialog has to
  // be open already. Any id other than Ok's is answered as Cancel.
  static void Answer(int32_t button) {
    ITEM_NODE* node = FindNodeByOwnId(gConfirmDialog, button);
    ASSERT_NE(node, nullptr);
    if (button == kConfirmOkId) {
      OnConfirmOk(node->record, 0);
    } else {
      OnConfirmCancel(node->record, 0);
    }
  }
  // Saving takes two stages: the key opens the summary, and only the summary's Ok saves. The check
  // between them makes sure the summary is the window on top.
  static void SaveWithF10() {
    OnSaveExitKey();
    ASSERT_EQ(ShownWindow(), gSaveSummaryTree);
    ITEM_NODE* ok = FindNodeById(gSaveSummaryTree, kSaveSummaryOkView);
    ASSERT_NE(ok, nullptr);
    OnSaveSummaryOk(ok->record, 0);
  }
  std::vector<uint8_t> StoredLayout() {
    return Stored(kFrontPageLayoutVariable, kFrontPageLayoutGuid);
  }
  // Returns a copy, so an order taken before a drag can be compared with one taken after it, even
  // if the buffer is changed in place. A cache that lacks the slot gives an empty result.
  static std::vector<uint8_t> CachedBootOrder() {
    if (gVariableCache == nullptr || kBootOrderSlot >= gVariableCacheCount) return {};
    const VARIABLE_CACHE_ENTRY& entry = gVariableCache[kBootOrderSlot];
    const auto* bytes = static_cast<const uint8_t*>(entry.buffer);
    return {bytes, bytes + entry.size};
  }
};

TEST_F(BootLists, AStoredOrderReversesTheFrontPageAndIsWrittenBackWhenSaved) {
  firmware().variables().Put(kFrontPageLayoutVariable, kFrontPageLayoutGuid, 7,
                             Bytes({9, 8, 7, 6, 5}));
  std::vector<int32_t> buttons;
  bool front_page_shown = false;
  std::vector<std::u16string> texts;
  RunSetup({[&] {
              // The front page's list already has its order while the setup pages are still the
              // window shown.
              buttons = OwnIdsUnder(gFrontPageTree, kFrontPageList);
              // Esc on the pages, Ok: the front page.
              OnEscapeKey();
              Answer(kConfirmOkId);
            },
            [&] {
              front_page_shown = ShownWindow() == gFrontPageTree;
              texts = ShownTexts();
              Picture("front_page");
              ITEM_NODE* enter = FindNodeByOwnId(gFrontPageTree, kFrontPageFirstButton);
              ASSERT_NE(enter, nullptr);
              Activate(enter->record);
            },
            [&] { SaveWithF10(); }});
  // A stored number n stands for the button whose own id is n + 40, so 9 gives 49 and 5 gives 45.
  EXPECT_THAT(buttons, ElementsAre(49, 48, 47, 46, 45));
  EXPECT_TRUE(front_page_shown);
  EXPECT_THAT(texts, Contains(u"Enter Setup"));
  EXPECT_EQ(StoredLayout(), Bytes({9, 8, 7, 6, 5}));
}

// A stored order that is not a permutation of the five buttons is not used.
class BrokenFrontPageOrder : public BootLists,
                             public testing::WithParamInterface<std::vector<uint8_t>> {};

TEST_P(BrokenFrontPageOrder, GivesTheTableOrderAndTheTableOrderIsStored) {
  firmware().variables().Put(kFrontPageLayoutVariable, kFrontPageLayoutGuid, 7, GetParam());
  std::vector<int32_t> buttons;
  RunSetup(
      {[&] { buttons = OwnIdsUnder(gFrontPageTree, kFrontPageList); }, [&] { SaveWithF10(); }});
  EXPECT_THAT(buttons, ElementsAre(45, 46, 47, 48, 49));
  // Nothing was dragged here, yet saving replaces the broken value with the table's order.
  EXPECT_EQ(StoredLayout(), Bytes({5, 6, 7, 8, 9}));
}

// In turn: too few words with an unknown 99, one button missing, a sixth word that repeats 5, the
// right count but 8 twice and no 9, and nine bytes, which cut the last word in half.
INSTANTIATE_TEST_SUITE_P(Orders, BrokenFrontPageOrder,
                         testing::Values(Bytes({5, 5, 99}), Bytes({9, 8, 7, 6}),
                                         Bytes({5, 6, 7, 8, 9, 5}), Bytes({5, 6, 7, 8, 8}),
                                         std::vector<uint8_t>{5, 0, 6, 0, 7, 0, 8, 0, 9}));

TEST_F(BootLists, ADraggedFrontPageOrderIsStoredAndAStrangerOrderIsIgnored) {
  RunSetup({[&] {
              // The first order repeats 5 and lacks 9, and the third names 42, which is no button.
              // Only the second is a permutation, so it must be taken after a refused order and
              // survive another.
              DropInOrder(gFrontPageTree, kFrontPageList, {5, 5, 6, 7, 8});
              DropInOrder(gFrontPageTree, kFrontPageList, {9, 5, 6, 7, 8});
              DropInOrder(gFrontPageTree, kFrontPageList, {9, 5, 6, 7, 42});
            },
            [&] { SaveWithF10(); }});
  EXPECT_EQ(StoredLayout(), Bytes({9, 5, 6, 7, 8}));
}

TEST_F(BootLists, TheBootPopupWritesItsOwnOrderOnOkAndAHiddenOptionKeepsItsPlace) {
  GivenBootOptions(/*hidden=*/2);
  std::vector<uint16_t> buttons;
  std::vector<uint8_t> cached_before;
  std::vector<uint8_t> cached_after;
  std::vector<uint8_t> stored_before;
  std::vector<uint8_t> stored_on_cancel;
  bool back_in_popup = false;
  bool front_page_after_ok = false;
  RunSetup({[&] {
              stored_before = Stored(u"BootOrder", kGlobalVariableGuid);
              OpenBootOrderPopup(nullptr, 0);
              buttons = OptionsUnder(gBootOrderPopupTree, kBootPopupList);
              cached_before = CachedBootOrder();
            },
            [&] {
              Picture("boot_popup");
              // Only options 1 and 3 have buttons, so the drag reports two words.
              DropInOrder(gBootOrderPopupTree, kBootPopupList, {3, 1});
              CloseBootOrderPopup(nullptr, 0);
              Answer(kConfirmCancelId);
              back_in_popup = ShownWindow() == gBootOrderPopupTree;
              stored_on_cancel = Stored(u"BootOrder", kGlobalVariableGuid);
              // The list isn't dragged again after Cancel, so the order that this Ok writes shows
              // that the popup kept the earlier drag.
              CloseBootOrderPopup(nullptr, 0);
              Answer(kConfirmOkId);
              front_page_after_ok = ShownWindow() == gFrontPageTree;
              cached_after = CachedBootOrder();
            }});
  // The boot manager keeps the hidden option behind the others.
  ASSERT_EQ(stored_before, Bytes({1, 3, 2}));
  EXPECT_THAT(buttons, ElementsAre(1, 3));
  EXPECT_TRUE(back_in_popup);
  EXPECT_EQ(stored_on_cancel, stored_before) << "nothing is written before Ok";
  EXPECT_TRUE(front_page_after_ok);
  // The two visible options swap, from 1, 3 to 3, 1, while hidden option 2 stays last.
  EXPECT_EQ(Stored(u"BootOrder", kGlobalVariableGuid), Bytes({3, 1, 2}));
  // The QX page's list keeps its own order: the popup's drag is not the engine's.
  EXPECT_EQ(cached_after, cached_before);
}

TEST_F(BootLists, AnEditOnTheBootPageAfterTheQxDragIsWhatIsStored) {
  GivenBootOptions();
  RunSetup({[&] {
              SwitchToQxMode();
              DropInOrder(gQxPageRoot, kQxBootList, {3, 1, 2});
            },
            [&] {
              // F7: the dragged order reaches the cache, then the boot page edits it again.
              SwitchToAdvancedMode();
              EXPECT_EQ(CachedBootOrder(), Bytes({3, 1, 2}));
              const std::vector<uint8_t> edited = Bytes({2, 3, 1});
              // Stands in for an edit on the boot page by changing the cached order in place.
              // Three words again take six bytes, so the entry's size stays right.
              std::copy(edited.begin(), edited.end(),
                        static_cast<uint8_t*>(gVariableCache[kBootOrderSlot].buffer));
            },
            [&] { SaveWithF10(); }});
  // Had saving applied the QX drag a second time, this would be {3, 1, 2}.
  EXPECT_EQ(Stored(u"BootOrder", kGlobalVariableGuid), Bytes({2, 3, 1}));
}

TEST_F(BootLists, AQxDragIsListedByF10UnderTheBootPagesRows) {
  GivenBootOptions();
  std::vector<std::u16string> texts;
  RunSetup({[&] {
              SwitchToQxMode();
              DropInOrder(gQxPageRoot, kQxBootList, {3, 1, 2});
            },
            [&] {
              // Setup is still in QX mode, so F10 has to count the drag without a switch to
              // advanced mode first.
              OnSaveExitKey();
              texts = ShownTexts();
            }});
  // Options 1, 2 and 3 are named A, B and C. The drag to {3, 1, 2} makes the order C, A, B, so
  // each of the three rows changes: the first from A to C, the second from B to A, the third from
  // C to B.
  EXPECT_THAT(texts, Contains(u"Boot Option #1 [A]->[C]"));
  EXPECT_THAT(texts, Contains(u"Boot Option #2 [B]->[A]"));
  EXPECT_THAT(texts, Contains(u"Boot Option #3 [C]->[B]"));
  EXPECT_THAT(texts, Not(Contains(u"You have not made any changes to the BIOS settings.")));
}

}  // namespace
