// The board's administrator password as a person sets it in the graphical setup: by keys alone
// from the Main page, with Tab between the dialog's fields; afterwards the password is asked for
// first, in either case. A driver's form set that arrives after the dialog was used leaves it
// holding nothing of the tables it replaced.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "browser/engine/setup_data_records.h"
#include "browser/variables/setup_slots.h"
#include "browser/variables/setup_value.h"
#include "frontend/confirm_dialog.h"
#include "frontend/front_end_state.h"
#include "frontend/node_widgets.h"
#include "frontend/password_dialog.h"
#include "frontend/window_stack.h"
#include "gui/framework/widget.h"
#include "reference-board/forms/board_form_ids.h"
#include "tests/fake/hii_database.h"
#include "tests/fake/hii_package_builder.h"
#include "tests/frontend/support/board_scenario.h"
#include "uefi/ifr_builder.h"
#include "uefi/simple_text.h"

namespace {

using testing::Contains;

// The administrator's field of the password record.
constexpr UINTN kAdministratorOffset = 40;
constexpr UINTN kFieldBytes = 40;
constexpr int kDownsToTheLastRow = 10;

class SetupPassword : public BoardScenario {
 protected:
  void SetUp() override { SetUpBoard(/*qx_mode=*/false); }

  // One step a key.
  void Keys(const std::u16string& keys) {
    for (char16_t key : keys) steps_.push_back([this, key] { Press(SCAN_NULL, key); });
  }
  void Scan(uint16_t scan_code, int times = 1) {
    for (int i = 0; i < times; ++i) steps_.push_back([this, scan_code] { Press(scan_code); });
  }
  void Then(std::function<void()> step) { steps_.push_back(std::move(step)); }

  static std::vector<uint8_t> StoredField() {
    std::vector<uint8_t> field(kFieldBytes, 0xFF);
    GetSetupValue(kPasswordSlot, kAdministratorOffset, field.size(), field.data(), false);
    return field;
  }
  static bool DialogOpenFor(EFI_QUESTION_ID question) {
    const CONTROL_RECORD* control = PasswordDialogControl();
    return ShownWindow() == gPasswordDialogTree && control != nullptr &&
           control->question_id == question;
  }

  std::vector<std::function<void()>> steps_;
};

TEST_F(SetupPassword, ThePasswordSetByKeysIsAskedForInEitherCaseAndCanBeCleared) {
  const std::vector<uint8_t> empty(kFieldBytes, 0);
  bool opened = false;
  bool set = false;
  std::vector<uint8_t> stored;
  bool asked_current = false;
  std::vector<std::u16string> wrong;
  std::vector<std::u16string> right;
  bool cleared = false;

  // The administrator password is the Main page's row above the last.
  Scan(SCAN_DOWN, kDownsToTheLastRow);
  Scan(SCAN_UP);
  Keys(u"\r");
  Then([&] { opened = DialogOpenFor(kAdministratorPasswordQuestion); });
  Keys(u"abc\tabc\t\r");
  Then([&] {
    set = ShownWindow() == gMainPagesRoot;
    stored = StoredField();
    Press(SCAN_NULL, CHAR_CARRIAGE_RETURN);
  });
  Then([&] {
    ITEM_NODE* current = FindNodeByOwnId(gPasswordDialogTree, kPasswordCurrentId);
    asked_current = DialogOpenFor(kAdministratorPasswordQuestion) && current != nullptr &&
                    current->widget != nullptr && current->widget->GetState() != kWidgetHidden;
  });
  Keys(u"abd\t\t\t\r");
  Then([&] {
    wrong = ShownTexts();
    Press(SCAN_NULL, CHAR_CARRIAGE_RETURN);  // Ok: the dialog again
  });
  Keys(u"ABC\t\t\t\r");
  Then([&] {
    right = ShownTexts();
    Press(SCAN_NULL, CHAR_CARRIAGE_RETURN);  // Ok: clear it
  });
  Then([&] { cleared = ShownWindow() == gMainPagesRoot && StoredField() == empty; });
  RunSetup(steps_);

  EXPECT_TRUE(opened) << "Enter on the row opened the dialog for it";
  EXPECT_TRUE(set) << "the dialog closed on Ok";
  EXPECT_NE(stored, empty) << "a password is stored";
  const std::u16string upper = u"ABC";
  const std::u16string lower = u"abc";
  EXPECT_EQ(
      std::search(stored.begin(), stored.end(), reinterpret_cast<const uint8_t*>(upper.data()),
                  reinterpret_cast<const uint8_t*>(upper.data() + upper.size())),
      stored.end())
      << "the record keeps it encoded";
  EXPECT_TRUE(asked_current) << "the installed password is asked for first";
  EXPECT_THAT(wrong, Contains(u"Invalid Current Password. Retry?"));
  EXPECT_THAT(right, Contains(u"Clear Old Password. Continue?")) << "upper case is the same";
  EXPECT_TRUE(cleared);
}

TEST_F(SetupPassword, AFormSetArrivingAfterTheDialogWasUsedLeavesItNothingOfTheOldTables) {
  constexpr EFI_GUID kArrivingFormSet = {
      0x5e77a1d0, 0x2c4b, 0x4e1f, {0x9a, 0x31, 0x6d, 0x02, 0x11, 0x84, 0xc3, 0x7b}};
  IfrPackageBuilder b;
  b.FormSet(kArrivingFormSet, 1, 1).Form(1, 1).End().End();
  STRING_PACKAGE strings;
  strings.language = "en-US";
  strings.strings = {{1, u"Arriving Driver"}};
  const std::vector<uint8_t> list =
      BuildPackageList(kArrivingFormSet, {b.Build(), BuildStringPackage(strings)});
  bool opened = false;
  bool hidden = false;
  bool back = false;

  Scan(SCAN_DOWN, kDownsToTheLastRow);
  Scan(SCAN_UP);
  Keys(u"\r");
  Then([&] { opened = DialogOpenFor(kAdministratorPasswordQuestion); });
  Scan(SCAN_ESC);
  Then([&] {
    // Parsed on the next pass with the pages in front: the merged tables move.
    EFI_HII_DATABASE_PROTOCOL* database = firmware().hii_database().Protocol();
    EFI_HII_HANDLE handle = nullptr;
    ASSERT_EQ(database->new_package_list(
                  database, reinterpret_cast<const EFI_HII_PACKAGE_LIST_HEADER*>(list.data()),
                  nullptr, &handle),
              EFI_SUCCESS);
  });
  Then([&] { hidden = NodeView(gPasswordDialogTree) == nullptr; });
  Scan(SCAN_F3);
  // The tree map's Esc is the password dialog's Cancel, which wipes the dialog's fields.
  Scan(SCAN_ESC);
  Then([&] { back = ShownWindow() == gMainPagesRoot && PasswordDialogControl() == nullptr; });
  RunSetup(steps_);

  EXPECT_TRUE(opened);
  EXPECT_TRUE(hidden) << "no window of the dialog came up over the pages";
  EXPECT_TRUE(back);
}

}  // namespace
