// The password dialog of a driver's password control: typed characters keep to the control's
// size, a new password is checked and stored, an installed one must be given first, and the
// right one with empty new fields asks to clear it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "browser/engine/setup_data.h"
#include "browser/variables/page_controls.h"
#include "browser/variables/setup_value.h"
#include "frontend/confirm_dialog.h"
#include "frontend/front_end_state.h"
#include "frontend/node_widgets.h"
#include "frontend/password_dialog.h"
#include "gui/framework/widget.h"
#include "tests/browser/support/forms_fixture.h"
#include "tests/gui/gui_stage.h"
#include "uefi/ifr_builder.h"

namespace {

constexpr EFI_VARSTORE_ID kStore = 5;
constexpr EFI_QUESTION_ID kPasswordId = 1;
constexpr uint16_t kMinimum = 3;
constexpr uint16_t kMaximum = 6;
constexpr uint32_t kBackspace = 12;

class PasswordDialog : public FormsFixture {
 protected:
  std::map<EFI_STRING_ID, std::u16string> Strings() const override {
    return {{20, u"Security"}, {30, u"Admin Password"}};
  }

  void SetUp() override {
    FormsFixture::SetUp();
    IfrPackageBuilder b;
    b.FormSet(kFormSetGuid, 10, 11).VarStore(kStoreGuid, kStore, 16, "Cfg");
    b.Form(1, 20);
    b.Password({.prompt = 30, .id = kPasswordId, .var_store_id = kStore, .var_store_info = 0},
               kMinimum, kMaximum)
        .End();
    b.End();
    b.End();
    Parse(b.Build());
    ASSERT_TRUE(stage_.Start(&firmware()));
    BuildConfirmDialog();
    control_ = FindControl();
    ASSERT_NE(control_, nullptr);
    item_.kind = kItemSetup;
    item_.code = kCodeControlValue;
    item_.data = control_;
  }

  void TearDown() override {
    for (ITEM_NODE* tree : {gPasswordDialogTree, gConfirmDialog}) {
      if (tree != nullptr) DestroyNodeWidgets(tree);
    }
    FormsFixture::TearDown();
  }

  static CONTROL_RECORD* FindControl() {
    for (UINTN page = 0; page < 8; ++page) {
      UINTN count = 0;
      if (GetPageControlCount(page, &count) != EFI_SUCCESS) continue;
      for (UINTN n = 0; n < count; ++n) {
        CONTROL_RECORD* control = nullptr;
        if (GetPageControl(page, n, &control) == EFI_SUCCESS &&
            control->question_id == kPasswordId) {
          return control;
        }
      }
    }
    return nullptr;
  }

  // What the page does when the password control is activated.
  void Open() {
    BuildPasswordDialog();
    ASSERT_NE(gPasswordDialogTree, nullptr);
    CreateNodeWidgets(gPasswordDialogTree);
    BindOrRefreshNodeTree(gPasswordDialogTree, kBind);
    EditStringControl(gPasswordDialogTree, &item_);
    ShowNodeTree(gPasswordDialogTree, gPasswordDialogTree->record);
    stage_.Pass();
  }

  void Type(int32_t field, const std::u16string& text) {
    ITEM_RECORD* record = FindNodeByOwnId(gPasswordDialogTree, field)->record;
    for (char16_t c : text) EditPasswordField(gPasswordDialogTree, record, c, 0);
  }

  std::u16string Stored() {
    CHAR16 value[kMaximum + 1] = {};
    GetSetupValue(control_->variable_slot, 0, kMaximum * sizeof(CHAR16), value, false);
    return value;
  }

  bool CurrentRowShown() {
    ITEM_NODE* field = FindNodeByOwnId(gPasswordDialogTree, kPasswordCurrentId);
    return field->widget != nullptr && field->widget->GetState() != kWidgetHidden;
  }

  GuiStage stage_;
  CONTROL_RECORD* control_ = nullptr;
  ITEM_RECORD item_ = {};
};

TEST_F(PasswordDialog, WithoutAPasswordTheSameTextTwiceInstallsIt) {
  Open();
  EXPECT_FALSE(CurrentRowShown());
  Type(kPasswordNewId, u"abc");
  Type(kPasswordConfirmId, u"abc");
  EXPECT_EQ(CheckPasswordInput(gPasswordDialogTree), kPasswordAccepted);
  EXPECT_EQ(Stored(), u"abc");
}

TEST_F(PasswordDialog, EntriesThatDoNotPassAreRefused) {
  struct CASE {
    const char16_t* first;
    const char16_t* second;
  } cases[] = {{u"ab", u"ab"}, {u"abcd", u"abce"}, {u"", u""}};
  for (const CASE& c : cases) {
    Open();
    Type(kPasswordNewId, c.first);
    Type(kPasswordConfirmId, c.second);
    EXPECT_EQ(CheckPasswordInput(gPasswordDialogTree), kPasswordInvalid)
        << std::u16string(c.first).size();
    EXPECT_EQ(Stored(), u"");
  }
}

TEST_F(PasswordDialog, TypingKeepsToTheMaximumAndBackspaceToTheText) {
  Open();
  ITEM_RECORD* field = FindNodeByOwnId(gPasswordDialogTree, kPasswordNewId)->record;
  EditPasswordField(gPasswordDialogTree, field, 0, kBackspace);  // nothing to remove
  Type(kPasswordNewId, u"abcdefgh");                             // two past the maximum
  EditPasswordField(gPasswordDialogTree, field, 0, kBackspace);
  Type(kPasswordNewId, u"x");
  Type(kPasswordConfirmId, u"abcdex");
  EXPECT_EQ(CheckPasswordInput(gPasswordDialogTree), kPasswordAccepted);
  EXPECT_EQ(Stored(), u"abcdex");
}

TEST_F(PasswordDialog, AnInstalledPasswordMustBeGivenFirst) {
  const CHAR16 installed[kMaximum] = u"abc";
  ASSERT_EQ(SetSetupValue(control_->variable_slot, 0, sizeof(installed), installed), EFI_SUCCESS);

  Open();
  EXPECT_TRUE(CurrentRowShown());
  Type(kPasswordNewId, u"xyz");
  Type(kPasswordConfirmId, u"xyz");
  EXPECT_EQ(CheckPasswordInput(gPasswordDialogTree), kPasswordInvalid) << "no current one";

  Open();
  Type(kPasswordCurrentId, u"abd");
  EXPECT_EQ(CheckPasswordInput(gPasswordDialogTree), kPasswordWrongCurrent);
  OnPasswordOk(gPasswordDialogTree->record, 0);
  EXPECT_EQ(gCurrentTree, gConfirmDialog);
  EXPECT_EQ(ConfirmDialogAction(), kActionRetryPassword);
  EXPECT_EQ(Stored(), u"abc");
}

TEST_F(PasswordDialog, TheRightPasswordWithEmptyNewFieldsAsksToClearIt) {
  const CHAR16 installed[kMaximum] = u"abc";
  ASSERT_EQ(SetSetupValue(control_->variable_slot, 0, sizeof(installed), installed), EFI_SUCCESS);
  Open();
  Type(kPasswordCurrentId, u"abc");
  OnPasswordOk(gPasswordDialogTree->record, 0);
  EXPECT_EQ(gCurrentTree, gConfirmDialog);
  ASSERT_EQ(ConfirmDialogAction(), kActionClearPassword);
  OnConfirmOk(FindNodeByOwnId(gConfirmDialog, kConfirmOkId)->record, 0);
  EXPECT_EQ(Stored(), u"");
}

}  // namespace
