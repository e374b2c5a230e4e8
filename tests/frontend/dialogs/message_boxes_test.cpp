// The front end's modal boxes as a person meets them: a Yes/No box answered by key, an Ok-only box
// with its one button in the middle, the list popup that reports the caller's item, and the
// progress window's line.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/confirm_dialog.h"
#include "frontend/front_end_calls_table.h"
#include "frontend/front_end_state.h"
#include "frontend/list_popup.h"
#include "frontend/message_box.h"
#include "frontend/node_widgets.h"
#include "frontend/progress_window.h"
#include "frontend/save_summary.h"
#include "frontend/window_stack.h"
#include "gui/framework/application.h"
#include "gui/framework/view.h"
#include "gui/widgets/progress_bar.h"
#include "tests/fake/firmware_test.h"
#include "tests/fake/key_code.h"
#include "tests/gui/gui_stage.h"
#include "uefi/simple_text.h"

namespace {

// The bar's node in gProgressTree; its widget is cast to CProgressBar without a check of its type.
constexpr int32_t kProgressBarOwnId = 75;

// Gives every test a started stage and freshly built confirm, list and progress trees, since the
// boxes under test work on those global trees.
class MessageBoxes : public FirmwareTest {
 protected:
  void SetUp() override {
    // The base comes first because the stage starts on its firmware.
    FirmwareTest::SetUp();
    ASSERT_TRUE(stage_.Start(&firmware()));
    InstallFrontEndCalls();
    BuildConfirmDialog();
    BuildFileSystemPopup();
    BuildProgressWindow();
  }

  void TearDown() override {
    // A tree can still be null when SetUp stopped early. The widgets go while the front end's
    // calls and the firmware are still in place.
    for (ITEM_NODE* tree : {gConfirmDialog, gListPopupTree, gProgressTree}) {
      if (tree != nullptr) DestroyNodeWidgets(tree);
    }
    RemoveFrontEndCalls();
    FirmwareTest::TearDown();
  }

  // Keys the modal loop reads one a pass.
  void Queue(uint16_t scan_code, char16_t character = 0) {
    // Tests queue the key before they open the box, because ShowMessageTokens and ShowListPopup
    // return only once the box has been answered or left.
    KEY_CODE_RECORD key = {};
    key.scan_code = scan_code;
    key.unicode_char = character;
    stage_.key_code().Press(key);
  }
  void QueueEnter() { Queue(SCAN_NULL, CHAR_CARRIAGE_RETURN); }

  // Null means that the dialog has no node with this id, which is how a test shows that a button
  // is absent.
  static CView* ViewOf(int32_t own_id) {
    ITEM_NODE* node = FindNodeByOwnId(gConfirmDialog, own_id);
    return node != nullptr ? NodeView(node) : nullptr;
  }

  GuiStage stage_;
};

TEST_F(MessageBoxes, AYesNoBoxAnswersYesWithItsFirstButtonAndNoWhenLeft) {
  uint8_t answer = 0xFF;
  QueueEnter();
  ShowMessageTokens(72, 70, kMessageBoxYesNo, &answer);
  EXPECT_EQ(answer, kAnswerYes);

  // The answer still holds yes from the first box, so a no here must have been written by the
  // second.
  Queue(SCAN_ESC);
  ShowMessageTokens(72, 70, kMessageBoxYesNo, &answer);
  EXPECT_EQ(answer, kAnswerNo) << "a box closed another way answers no";
  EXPECT_FALSE(ModalWindowOpen());
}

// Both boxes use gConfirmDialog, so whatever the Ok-only box changed there, the button's place and
// the absent Cancel, must be undone for the next question.
TEST_F(MessageBoxes, AfterAnOkOnlyBoxTheNextQuestionHasBothButtons) {
  QueueEnter();
  uint8_t answer = 0xFF;
  ShowMessageTokens(71, 74, kMessageBoxOk, &answer);
  EXPECT_EQ(answer, kAnswerYes);
  EXPECT_FALSE(ModalWindowOpen());

  // No key is queued here: AskConfirm leaves the question on the screen, and a single pass is
  // enough to lay it out.
  AskConfirm(OwnMessage(46, 47), kActionReturn);
  stage_.Pass();
  ASSERT_NE(ViewOf(kConfirmCancelId), nullptr);
  EXPECT_EQ(ViewOf(kConfirmOkId)->GetX(), 520);
  EXPECT_EQ(ViewOf(kConfirmCancelId)->GetX(), 660);
}

TEST_F(MessageBoxes, AnOkOnlyBoxCentresItsOneButton) {
  // The button's place is set before the dialog is built again, and cutting the list after Ok
  // leaves Cancel out of the tree.
  MoveConfirmOkButton(kConfirmOkAloneX);
  BuildConfirmDialog();
  if (ITEM_NODE* ok = FindNodeByOwnId(gConfirmDialog, kConfirmOkId)) ok->next = nullptr;
  ShowNodeTree(gConfirmDialog, nullptr);
  stage_.Pass();
  EXPECT_EQ(ViewOf(kConfirmOkId)->GetX(), 480);
  EXPECT_EQ(ViewOf(kConfirmCancelId), nullptr) << "Cancel is no part of the box";
  // The place is not part of the tree, so it is put back for the boxes that follow.
  MoveConfirmOkButton(kConfirmOkX);
}

// Keys pressed one at a time, a few passes apart, as a person presses them; the loop keeps only
// the newest of keys that piled up.
class PacedKeys {
 public:
  // The protocol takes a plain function, which cannot capture this object, so the lambda finds it
  // through gPaced. That allows one PacedKeys at a time, and it must exist before the box opens.
  PacedKeys(FakeKeyCode& keyboard, std::vector<uint16_t> scan_codes)
      : keyboard_(keyboard),
        scan_codes_(std::move(scan_codes)),
        read_(keyboard.Protocol()->read_key) {
    gPaced = this;
    keyboard.Protocol()->read_key = [](KEY_CODE_PROTOCOL* self, KEY_CODE_RECORD* key)
                                        EFIAPI -> EFI_STATUS {
      // The real read goes first. A key pressed from OnIdle is therefore seen by the next read,
      // not by the one that found nothing.
      const EFI_STATUS status = gPaced->read_(self, key);
      if (status == EFI_NOT_READY) gPaced->OnIdle();
      return status;
    };
  }
  // With the keyboard's own function back, no later read reaches this object through gPaced.
  ~PacedKeys() { keyboard_.Protocol()->read_key = read_; }

 private:
  static constexpr int kIdleReadsBetweenKeys = 4;
  void OnIdle() {
    // Three empty reads pass and the fourth presses a key. After the last code nothing more is
    // pressed.
    if (++idle_ < kIdleReadsBetweenKeys || next_ >= scan_codes_.size()) return;
    idle_ = 0;
    KEY_CODE_RECORD key = {};
    key.scan_code = scan_codes_[next_];
    // SCAN_NULL in the list stands for Enter, which has a character and no scan code.
    if (key.scan_code == SCAN_NULL) key.unicode_char = CHAR_CARRIAGE_RETURN;
    ++next_;
    keyboard_.Press(key);
  }
  static inline PacedKeys* gPaced = nullptr;
  FakeKeyCode& keyboard_;
  std::vector<uint16_t> scan_codes_;
  KEY_CODE_READ_KEY read_;
  size_t next_ = 0;
  int idle_ = 0;
};

TEST_F(MessageBoxes, OverAnOpenBoxF10DoesNothingAndTheScreenshotsReportGivesTheBoxBack) {
  // F12 finds no USB drive and says so in a box of its own, which ESC closes; then the question
  // is there again, and Enter answers it.
  PacedKeys keys(stage_.key_code(), {SCAN_F10, SCAN_F12, SCAN_ESC, SCAN_NULL});
  uint8_t answer = 0xFF;
  ShowMessageTokens(72, 70, kMessageBoxYesNo, &answer);
  EXPECT_EQ(answer, kAnswerYes);
  EXPECT_FALSE(ModalWindowOpen());
  // F10 would have built the save summary, so a null tree shows that the key was ignored.
  EXPECT_EQ(gSaveSummaryTree, nullptr);
  ITEM_NODE* title = FindNodeByOwnId(gConfirmDialog, kConfirmTitleId);
  ASSERT_NE(title, nullptr);
  // The screenshot report used the same dialog, so the title's token must be the question's 72
  // again.
  EXPECT_EQ(WindowItemData(title->record)->token, 72);
}

std::vector<POST_MENU_ITEM> Items(std::vector<std::pair<uint16_t, uint8_t>> tokens_and_kinds) {
  std::vector<POST_MENU_ITEM> items;
  for (const auto& [token, kind] : tokens_and_kinds) {
    POST_MENU_ITEM item = {};
    item.token = token;
    item.kind = kind;
    items.push_back(item);
  }
  return items;
}

TEST_F(MessageBoxes, TheListPopupReportsTheCallersItemOfTheChosenLine) {
  // The first line is the second item: the first, with the same token, is kept out. The place
  // of the item tells them apart, not the token.
  std::vector<POST_MENU_ITEM> items = Items({{90, 3}, {90, 0}, {91, 0}});
  QueueEnter();
  // No item has the index 99, so the popup must have written the result.
  UINTN chosen = 99;
  EXPECT_EQ(ShowListPopup(nullptr, 78, 82, items.data(), items.size(), &chosen), EFI_SUCCESS);
  EXPECT_EQ(chosen, 1u);
  EXPECT_FALSE(ModalWindowOpen());
}

// Leaving the popup sets the result to 0, which is also a valid index, so a caller has to go by
// the status. The first item went in with kind 0 and comes back with kind 2, so the array must be
// writable.
TEST_F(MessageBoxes, TheListPopupLeftWithoutAChoiceIsUnsupported) {
  std::vector<POST_MENU_ITEM> items = Items({{1, 0}, {90, 0}});
  Queue(SCAN_ESC);
  UINTN chosen = 99;
  EXPECT_EQ(ShowListPopup(nullptr, 78, 82, items.data(), items.size(), &chosen), EFI_UNSUPPORTED);
  EXPECT_EQ(chosen, 0u);
  EXPECT_EQ(items[0].kind, 2) << "a left-out item is flagged so in the caller's array";

  EXPECT_EQ(ShowListPopup(nullptr, 78, 82, nullptr, 0, &chosen), EFI_INVALID_PARAMETER);
  EXPECT_EQ(ShowListPopup(nullptr, 78, 82, items.data(), items.size(), nullptr),
            EFI_INVALID_PARAMETER);
}

// Kinds 2 and 3 are both kept out. No key is queued, so the call has to return by itself, with the
// error box still on the screen.
TEST_F(MessageBoxes, AListWithNothingToListShowsTheErrorBoxAtOnce) {
  std::vector<POST_MENU_ITEM> items = Items({{90, 2}, {91, 3}});
  UINTN chosen = 99;
  EXPECT_EQ(ShowListPopup(nullptr, 78, 82, items.data(), items.size(), &chosen), EFI_UNSUPPORTED);
  EXPECT_EQ(chosen, 0u);
  EXPECT_EQ(ShownWindow(), gConfirmDialog);
  EXPECT_EQ(ConfirmDialogAction(), kActionNoFile);
}

TEST_F(MessageBoxes, ProgressShowsTheLowBitsOfThePercentageAndKeepsOneLineToken) {
  // The same key record goes from the open call through the updates to the close.
  POST_BOX_KEY key = {};
  EXPECT_EQ(UpdateProgress(kProgressOpen, u"Flash", u"Writing", nullptr, 0, nullptr, &key),
            EFI_SUCCESS);
  EXPECT_EQ(ShownWindow(), gProgressTree);
  EXPECT_EQ(UpdateProgress(kProgressUpdate, u"Flash", u"Writing", nullptr, 300, nullptr, &key),
            EFI_SUCCESS);
  // A value above 100 is kept as given, not cut to 100.
  EXPECT_EQ(ProgressPercent(), 300u);
  ITEM_NODE* line = FindNodeByOwnId(gProgressTree, 74);
  ASSERT_NE(line, nullptr);
  const uint16_t token = WindowItemData(line->record)->token;
  UpdateProgress(kProgressUpdate, u"Flash", u"Writing", nullptr, 50, nullptr, &key);
  EXPECT_EQ(WindowItemData(line->record)->token, token) << "one token serves every update";
  EXPECT_EQ(UpdateProgress(kProgressUpdate, u"Flash", u"Writing", nullptr, 60, nullptr, nullptr),
            EFI_UNSUPPORTED);
  // The call without a key is refused before it touches the percentage, so 50 stays and 60 is not
  // taken.
  EXPECT_EQ(ProgressPercent(), 50u);
  EXPECT_EQ(UpdateProgress(kProgressClose, nullptr, nullptr, nullptr, 0, nullptr, &key),
            EFI_SUCCESS);
}

TEST_F(MessageBoxes, TheProgressBarFillsItsShareOfTheWidth) {
  POST_BOX_KEY key = {};
  UpdateProgress(kProgressOpen, u"Flash", u"Writing", nullptr, 0, nullptr, &key);
  ITEM_NODE* node = FindNodeByOwnId(gProgressTree, kProgressBarOwnId);
  ASSERT_NE(node, nullptr);
  ASSERT_NE(node->widget, nullptr);
  const auto* bar = static_cast<const CProgressBar*>(node->widget);
  const int32_t whole = bar->GetView()->GetWidth();
  // The product comes before the division, since 40 / 100 alone is 0 in integers: a width of 500
  // gives 500 * 40 / 100 = 200. Two pixels either way are allowed for rounding.
  for (const uint32_t percent : {40u, 100u}) {
    UpdateProgress(kProgressUpdate, u"Flash", u"Writing", nullptr, percent, nullptr, &key);
    EXPECT_NEAR(bar->GetBarView()->GetWidth(), whole * static_cast<int32_t>(percent) / 100, 2)
        << percent << "%";
  }
  UpdateProgress(kProgressClose, nullptr, nullptr, nullptr, 0, nullptr, &key);
}

}  // namespace
