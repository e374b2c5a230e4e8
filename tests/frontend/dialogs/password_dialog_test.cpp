// The password dialog of a driver's password control: typed characters keep to the control's
// size, a new password is checked and stored, an installed one must be given first, and the
// right one with empty new fields asks to clear it. Over a drive's password question the dialog
// is driven by keys, Tab included, and the drive alone keeps the password.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "browser/engine/hii_string.h"
#include "browser/engine/setup_data.h"
#include "browser/engine/shift_state.h"
#include "browser/variables/page_controls.h"
#include "browser/variables/setup_slots.h"
#include "browser/variables/setup_value.h"
#include "browser/variables/variable_cache.h"
#include "frontend/confirm_dialog.h"
#include "frontend/dialog_look.h"
#include "frontend/front_end_state.h"
#include "frontend/item_events.h"
#include "frontend/node_widgets.h"
#include "frontend/password_dialog.h"
#include "frontend/window_stack.h"
#include "gui/framework/setup_value_text.h"
#include "gui/framework/widget.h"
#include "post/security/hdd_security.h"
#include "tests/browser/support/forms_fixture.h"
#include "tests/fake/device_path_bytes.h"
#include "tests/gui/gui_stage.h"
#include "uefi/device_path.h"
#include "uefi/hdd_security.h"
#include "uefi/ifr_builder.h"
#include "uefi/key_code.h"
#include "uefi/simple_text.h"

namespace {

constexpr EFI_VARSTORE_ID kStore = 5;
constexpr EFI_QUESTION_ID kPasswordId = 1;
// The limits count characters, not bytes: two are too few, and a seventh is not taken.
constexpr uint16_t kMinimum = 3;
constexpr uint16_t kMaximum = 6;
// A key code for the last argument of EditPasswordField, not a character.
constexpr uint32_t kBackspace = 12;

// Looks for the parsed control by its question id on the first eight pages, so a test need not
// know which page the parser gave it. Null when no page has it.
CONTROL_RECORD* FindPasswordControl() {
  for (UINTN page = 0; page < 8; ++page) {
    UINTN count = 0;
    // A page number without a page is skipped, and the search goes on to the next.
    if (GetPageControlCount(page, &count) != EFI_SUCCESS) continue;
    for (UINTN n = 0; n < count; ++n) {
      CONTROL_RECORD* control = nullptr;
      if (GetPageControl(page, n, &control) == EFI_SUCCESS && control->question_id == kPasswordId) {
        return control;
      }
    }
  }
  return nullptr;
}

// A password question in an ordinary variable. The tests call the dialog's functions directly,
// without the keyboard, and read the result back from the variable.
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
    // The question sits at offset 0 of a 16-byte store, of which its six characters take 12 bytes.
    // Its own End comes first, then those of the form and the form set.
    b.Password({.prompt = 30, .id = kPasswordId, .var_store_id = kStore, .var_store_info = 0},
               kMinimum, kMaximum)
        .End();
    b.End();
    b.End();
    Parse(b.Build());
    ASSERT_TRUE(stage_.Start(&firmware()));
    BuildConfirmDialog();
    // The control exists only after Parse, and the item record below has to point at it.
    control_ = FindPasswordControl();
    ASSERT_NE(control_, nullptr);
    item_.kind = kItemSetup;
    item_.code = kCodeControlValue;
    item_.data = control_;
  }

  void TearDown() override {
    // Either tree may be null when SetUp stopped early or the test never opened the dialog.
    for (ITEM_NODE* tree : {gPasswordDialogTree, gConfirmDialog}) {
      if (tree != nullptr) DestroyNodeWidgets(tree);
    }
    FormsFixture::TearDown();
  }

  // What the page does when the password control is activated.
  void Open() {
    // The order matters: widgets are made from the built tree and bound to it, then
    // EditStringControl ties the dialog to the question in item_, and only then is it shown. Tests
    // call this again for a new attempt and count on empty fields.
    BuildPasswordDialog();
    ASSERT_NE(gPasswordDialogTree, nullptr);
    CreateNodeWidgets(gPasswordDialogTree);
    BindOrRefreshNodeTree(gPasswordDialogTree, kBind);
    EditStringControl(gPasswordDialogTree, &item_);
    ShowNodeTree(gPasswordDialogTree, gPasswordDialogTree->record);
    stage_.Pass();
  }

  void Type(int32_t field, const std::u16string& text) {
    // The field must exist in the open dialog, because the node is used without a check.
    // Characters go straight to the field whether or not it has the focus.
    ITEM_RECORD* record = FindNodeByOwnId(gPasswordDialogTree, field)->record;
    for (char16_t c : text) EditPasswordField(gPasswordDialogTree, record, c, 0);
  }

  std::u16string Stored() {
    // One character more than the maximum is reserved and zeroed, so a password of the full six
    // characters still ends in a terminator.
    CHAR16 value[kMaximum + 1] = {};
    GetSetupValue(control_->variable_slot, 0, kMaximum * sizeof(CHAR16), value, false);
    return value;
  }

  bool CurrentRowShown() {
    ITEM_NODE* field = FindNodeByOwnId(gPasswordDialogTree, kPasswordCurrentId);
    // A row counts as absent both when its widget is hidden and when it has none.
    return field->widget != nullptr && field->widget->GetState() != kWidgetHidden;
  }

  GuiStage stage_;
  CONTROL_RECORD* control_ = nullptr;
  ITEM_RECORD item_ = {};
};

TEST_F(PasswordDialog, WithoutAPasswordTheSameTextTwiceInstallsIt) {
  Open();
  // With nothing stored there is no current password to ask for.
  EXPECT_FALSE(CurrentRowShown());
  Type(kPasswordNewId, u"abc");
  Type(kPasswordConfirmId, u"abc");
  EXPECT_EQ(CheckPasswordInput(gPasswordDialogTree), kPasswordAccepted);
  EXPECT_EQ(Stored(), u"abc");
}

TEST_F(PasswordDialog, EntriesThatDoNotPassAreRefused) {
  // The rows are a text below the minimum of three, two texts that differ in the last character,
  // and two empty ones with no password to clear.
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

// Of abcdefgh six characters stay, abcdef. Backspace leaves abcde and x makes abcdex, so the
// confirmation passes only if g and h were dropped and the first Backspace did nothing.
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
  // The size is that of the whole array, 12 bytes, so the zeros after abc are stored too and
  // nothing older stays behind it.
  ASSERT_EQ(SetSetupValue(control_->variable_slot, 0, sizeof(installed), installed), EFI_SUCCESS);

  Open();
  EXPECT_TRUE(CurrentRowShown());
  Type(kPasswordNewId, u"xyz");
  Type(kPasswordConfirmId, u"xyz");
  EXPECT_EQ(CheckPasswordInput(gPasswordDialogTree), kPasswordInvalid) << "no current one";

  Open();
  Type(kPasswordCurrentId, u"abd");
  // A wrong current password has its own result, even with the new fields empty, so that the
  // dialog can ask for a retry instead of reporting an invalid entry.
  EXPECT_EQ(CheckPasswordInput(gPasswordDialogTree), kPasswordWrongCurrent);
  // The check above left the typed text in place, so Ok comes to the same result and puts the
  // retry question up.
  OnPasswordOk(gPasswordDialogTree->record, 0);
  EXPECT_EQ(ShownWindow(), gConfirmDialog);
  EXPECT_EQ(ConfirmDialogAction(), kActionRetryPassword);
  EXPECT_EQ(Stored(), u"abc");
}

TEST_F(PasswordDialog, TheRightPasswordWithEmptyNewFieldsAsksToClearIt) {
  const CHAR16 installed[kMaximum] = u"abc";
  ASSERT_EQ(SetSetupValue(control_->variable_slot, 0, sizeof(installed), installed), EFI_SUCCESS);
  Open();
  Type(kPasswordCurrentId, u"abc");
  // Ok clears nothing yet. It only puts the question up, and the password goes when that
  // question's own Ok is called.
  OnPasswordOk(gPasswordDialogTree->record, 0);
  EXPECT_EQ(ShownWindow(), gConfirmDialog);
  ASSERT_EQ(ConfirmDialogAction(), kActionClearPassword);
  OnConfirmOk(FindNodeByOwnId(gConfirmDialog, kConfirmOkId)->record, 0);
  EXPECT_EQ(Stored(), u"");
}

}  // namespace

// Whichever allocation fails, the password must be either wholly there or wholly gone, and a
// failure must be told to the user.
TEST_F(PasswordDialog, AClearThatRunsOutOfMemoryIsReportedAndLeavesThePassword) {
  const CHAR16 installed[kMaximum] = u"abc";
  // Every allocation of the clear fails in turn, until one clear goes through.
  for (uint64_t failing = 1;; ++failing) {
    // Bounds the loop: a clear that failed for some other reason would otherwise repeat for ever.
    ASSERT_LT(failing, 64u) << "the clear never went through";
    // Every round starts from the same stored password, whatever the round before did.
    ASSERT_EQ(SetSetupValue(control_->variable_slot, 0, sizeof(installed), installed), EFI_SUCCESS);
    Open();
    Type(kPasswordCurrentId, u"abc");
    OnPasswordOk(gPasswordDialogTree->record, 0);
    ASSERT_EQ(ConfirmDialogAction(), kActionClearPassword);
    // Armed only now, so the count starts with the clear's own allocations and not with those of
    // opening the dialog.
    firmware().pool().FailNthAllocation(failing);
    OnConfirmOk(FindNodeByOwnId(gConfirmDialog, kConfirmOkId)->record, 0);
    // Zero switches the failure off before the checks read the variable. It also disarms a count
    // that the clear never reached.
    firmware().pool().FailNthAllocation(0);
    // An empty value means that the clear needed fewer allocations than the number set to fail, so
    // every one of them has had its turn.
    if (Stored().empty()) {
      // The action is still that of the answered question, which shows that no error box replaced
      // it.
      EXPECT_EQ(ConfirmDialogAction(), kActionClearPassword) << "cleared, and nothing to tell";
      break;
    }
    EXPECT_EQ(Stored(), u"abc");
    EXPECT_EQ(ConfirmDialogAction(), kActionRetryPassword) << "failing allocation " << failing;
  }
}

// The drive's side of a password question of the drive-security page: the storage driver's
// security protocol over one drive, whose password is set and cleared only by the drive.
struct FAKE_DRIVE {
  // Must stay the first member: Of turns the protocol's address straight into the drive's.
  HDD_SECURITY_PROTOCOL security{};
  uint16_t status = kHddSecuritySupported;
  uint8_t password[kHddPasswordBytes] = {};
  std::vector<std::string> unlock_tries;

  static FAKE_DRIVE* Of(HDD_SECURITY_PROTOCOL* self) { return reinterpret_cast<FAKE_DRIVE*>(self); }
  // Reads up to the first zero byte, so a drive without a password gives an empty string.
  std::string Password() const { return reinterpret_cast<const char*>(password); }
  void Install(FakeFirmware& firmware) {
    security.get_status = [](HDD_SECURITY_PROTOCOL* self, uint16_t* status) EFIAPI {
      *status = Of(self)->status;
      return EFI_SUCCESS;
    };
    // The flags follow from the status, so the two cannot disagree about whether a password is
    // set.
    security.get_password_flags = [](HDD_SECURITY_PROTOCOL* self, uint32_t* flags) EFIAPI {
      *flags = (Of(self)->status & kHddSecurityEnabled) != 0 ? kHddPasswordFlagUser : 0;
      return EFI_SUCCESS;
    };
    security.unlock = [](HDD_SECURITY_PROTOCOL* self, uint16_t, const uint8_t* typed)
                          EFIAPI -> EFI_STATUS {
      FAKE_DRIVE* drive = Of(self);
      drive->unlock_tries.emplace_back(reinterpret_cast<const char*>(typed));
      // The whole buffer is compared, not just the text, so the bytes after the typed password
      // must be zero as they are in the drive.
      return std::memcmp(typed, drive->password, kHddPasswordBytes) == 0 ? EFI_SUCCESS
                                                                         : EFI_DEVICE_ERROR;
    };
    security.set_password = [](HDD_SECURITY_PROTOCOL* self, uint16_t, const uint8_t* typed, UINTN)
                                EFIAPI -> EFI_STATUS {
      FAKE_DRIVE* drive = Of(self);
      // A frozen drive refuses before anything is copied, so its password and status stay as they
      // were. This is what the Refused case relies on.
      if ((drive->status & kHddSecurityFrozen) != 0) return EFI_ACCESS_DENIED;
      // The old password is not asked for here. A wrong current one has to be caught before this
      // call is made.
      std::memcpy(drive->password, typed, kHddPasswordBytes);
      drive->status |= kHddSecurityEnabled;
      return EFI_SUCCESS;
    };
    security.disable_password = [](HDD_SECURITY_PROTOCOL* self, uint16_t, const uint8_t* typed)
                                    EFIAPI -> EFI_STATUS {
      FAKE_DRIVE* drive = Of(self);
      // Clearing needs the password the drive holds. Only then are the bytes wiped and the enabled
      // bit dropped, so the status and the password change together.
      if (std::memcmp(typed, drive->password, kHddPasswordBytes) != 0) return EFI_ACCESS_DENIED;
      std::memset(drive->password, 0, kHddPasswordBytes);
      drive->status &= ~kHddSecurityEnabled;
      return EFI_SUCCESS;
    };
    security.bus_type = kHddBusIde;
    // The path is built into a member because the handle is given a pointer to its bytes, which
    // must live as long as the drive.
    path_ = DevicePathBuilder().Acpi(0x0A0341D0, 0).Pci(0x1F, 2).Build();
    // The null handle asks for a new one, and the security protocol then goes on that same handle,
    // so the drive can be found by its path.
    EFI_HANDLE handle = firmware.protocols().InstallPlatformProtocol(
        nullptr, kDevicePathProtocolGuid, path_.data());
    firmware.protocols().InstallPlatformProtocol(handle, kHddSecurityProtocolGuid, &security);
  }
  void HoldPassword(const char* text) {
    // strncpy fills the rest of its count with zeros, which the whole-buffer comparisons need. The
    // text is given in capitals because that is how the dialog hands passwords to the drive.
    std::strncpy(reinterpret_cast<char*>(password), text, kHddPasswordCharacters);
    status |= kHddSecurityEnabled;
  }

 private:
  std::vector<uint8_t> path_;
};

// The password dialog as a person meets it over the user password question of a drive: the
// page's activation opens it, keys go to the focused field, Tab moves to the next one and Enter
// on Ok checks the entries.
class DrivePasswordDialog : public FormsFixture {
 protected:
  // In characters: the question covers 64 bytes of its variable.
  static constexpr uint16_t kDriveMaximum = 32;
  // The status record is read from offset 0 of the same variable, and the password question's
  // bytes start here.
  static constexpr uint16_t kUserPasswordOffset = 16;

  std::map<EFI_STRING_ID, std::u16string> Strings() const override {
    // The dialog's texts come from the driver's own package, which this one stands in for.
    return {{19, u"Enter Password"},
            {20, u"Invalid Password"},
            {56, u"Ok"},
            {57, u"Cancel"},
            {67, u"Enter Current Password"},
            {68, u"Create New Password"},
            {69, u"Confirm New Password"},
            {71, u"ERROR"},
            {175, u"Invalid Current Password. Retry?"},
            {2070, u"The password was not changed. Retry?"},
            {300, u"Drive Security"},
            {301, u"User Password"}};
  }

  void SetUp() override {
    FormsFixture::SetUp();
    IfrPackageBuilder b;
    b.FormSet(kFormSetGuid, 300, 300).VarStore(kStoreGuid, kStore, 16, "Cfg");
    b.Form(1, 300);
    // The minimum is 0, so the question itself sets no lower limit on the length.
    b.Password({.prompt = 301,
                .id = kPasswordId,
                .var_store_id = kStore,
                .var_store_info = kUserPasswordOffset},
               0, kDriveMaximum)
        .End();
    b.End();
    b.End();
    Parse(b.Build());
    gEngineHiiHandle = hii_;
    ASSERT_TRUE(stage_.Start(&firmware()));
    BuildConfirmDialog();
    control_ = FindPasswordControl();
    ASSERT_NE(control_, nullptr);
    // The drive page's questions live in the drive-security variable.
    control_->variable_slot = kDriveSecuritySlot;
    // The variable starts as zeros over its full size, so any other byte in the question's place
    // later must have been written by the dialog.
    const std::vector<uint8_t> status(kDriveSecurityVariableSize, 0);
    ASSERT_TRUE(SetCacheEntry(&gVariableCache[kDriveSecuritySlot], status.data(), status.size()));
    item_.kind = kItemSetup;
    item_.code = kCodeControlValue;
    item_.data = control_;
    // The page has to be on the screen before a dialog opens over it, since closing returns there.
    ShowPage();
  }

  void TearDown() override {
    // The widgets of all three trees go first. The page's tree was built by this fixture, so it is
    // also freed here, after its widgets.
    for (ITEM_NODE* tree : {gPasswordDialogTree, gConfirmDialog, page_}) {
      if (tree != nullptr) DestroyNodeWidgets(tree);
    }
    FreeWindowTree(page_);
    ClearCacheEntry(&gVariableCache[kDriveSecuritySlot]);
    gEngineHiiHandle = nullptr;
    FormsFixture::TearDown();
  }

  // The window the dialog returns to, standing in for the drive's page.
  void ShowPage() {
    static constexpr WINDOW_CONTROL_ROW kRows[] = {
        {nullptr, 0, 0, kWidgetDialogContainer, 0, 1, kPageView},
        {nullptr, 300, kValueText, kWidgetLabel, 1, 2, kPageView + 1},
    };
    static constexpr auto kLayout =
        dialog_look::Join(dialog_look::Root(kPageView), dialog_look::End());
    page_ = BuildWindowTree({kRows, std::size(kRows), kLayout.data()},
                            {kCodeWindowRoot, false, nullptr});
    ASSERT_NE(page_, nullptr);
    CreateNodeWidgets(page_);
    BindOrRefreshNodeTree(page_, kBind);
    // Tests compare ShownWindow() with page_ to tell that the dialog has closed.
    SetReturnWindow(page_, page_->record);
    ShowNodeTree(page_, page_->record);
  }

  // The drive comes up as the page meets it: its state read into the variable.
  void GivenDrive() {
    // Not part of SetUp, because a test first gives the drive its password or freezes it. The
    // refresh then copies that state into the variable, and a change made after it would not show
    // there.
    drive_.Install(firmware());
    RefreshHddSecurityStatus();
  }

  // What the page does when the user activates the password row.
  void Activate() {
    WIDGET_EVENT event = {};
    event.code = kEventActivated;
    // The event carries the address of item_ as a number, and the handler gets from it to the
    // control. This is the page's own way in, unlike the direct calls of the other fixture.
    HandleItemEvent(reinterpret_cast<uint64_t>(&item_), &event, nullptr);
    stage_.Pass();
  }

  void Press(uint16_t scan_code, char16_t character, uint32_t shift_state = 0) {
    KEY_CODE_RECORD key = {};
    key.scan_code = scan_code;
    key.unicode_char = character;
    key.shift_state = shift_state;
    stage_.key_code().Press(key);
    // One pass for each key, so a key is handled, and the focus moved, before the next one
    // arrives.
    stage_.Pass();
  }
  void Type(const std::u16string& text) {
    for (char16_t c : text) Press(SCAN_NULL, c);
  }
  void Tab() { Press(SCAN_NULL, CHAR_TAB); }
  // The shift bit goes together with the bit that marks the shift state as valid.
  void ShiftTab() { Press(SCAN_NULL, CHAR_TAB, kShiftStateValid | kLeftShiftPressed); }
  void Enter() { Press(SCAN_NULL, CHAR_CARRIAGE_RETURN); }

  // The own id of the dialog's node whose widget has the focus, or 0.
  int32_t Focused() {
    // Ids missing from the tree or without a widget are passed over, so this also works while the
    // dialog is closed.
    for (int32_t id : {kPasswordCurrentId, kPasswordNewId, kPasswordConfirmId, kPasswordOkId,
                       kPasswordCancelId}) {
      ITEM_NODE* node = FindNodeByOwnId(gPasswordDialogTree, id);
      if (node != nullptr && node->widget != nullptr && node->widget->IsFocused()) return id;
    }
    return 0;
  }

  bool Shows(const std::u16string& text) {
    // A shown text has to equal the given one, not just contain it: three stars match a field of
    // exactly three characters.
    return testing::Value(stage_.ShownTexts(), testing::Contains(text));
  }

  // The question's own bytes in the drive-security variable: a drive's password is the drive's.
  std::vector<uint8_t> StoredText() {
    // Filled with 0xFF, so a read that fails cannot pass for a variable full of zeros.
    std::vector<uint8_t> bytes(kDriveMaximum * sizeof(CHAR16), 0xFF);
    GetSetupValue(kDriveSecuritySlot, kUserPasswordOffset, bytes.size(), bytes.data(), false);
    return bytes;
  }
  uint16_t StatusEnabled() {
    HDD_SECURITY_STATUS_RECORD status = {};
    GetSetupValue(kDriveSecuritySlot, 0, sizeof(status), &status, false);
    return status.enabled;
  }

  static constexpr uint32_t kPageView = 0x7000;
  GuiStage stage_;
  FAKE_DRIVE drive_;
  ITEM_NODE* page_ = nullptr;
  CONTROL_RECORD* control_ = nullptr;
  ITEM_RECORD item_ = {};
};

TEST_F(DrivePasswordDialog, TabMovesFromFieldToFieldAndShiftTabBack) {
  // With a password held, the current field is part of the dialog and takes the focus first.
  // Without one the focus starts on the new field.
  drive_.HoldPassword("ABC");
  GivenDrive();
  Activate();
  ASSERT_EQ(ShownWindow(), gPasswordDialogTree);
  EXPECT_EQ(Focused(), kPasswordCurrentId);
  Tab();
  EXPECT_EQ(Focused(), kPasswordNewId);
  Tab();
  EXPECT_EQ(Focused(), kPasswordConfirmId);
  Tab();
  EXPECT_EQ(Focused(), kPasswordOkId);
  ShiftTab();
  EXPECT_EQ(Focused(), kPasswordConfirmId);
  ShiftTab();
  EXPECT_EQ(Focused(), kPasswordNewId);
  Press(SCAN_UP, 0);
  EXPECT_EQ(Focused(), kPasswordCurrentId) << "Up keeps moving as before";
  Press(SCAN_DOWN, 0);
  EXPECT_EQ(Focused(), kPasswordNewId);
}

TEST_F(DrivePasswordDialog, ACharacterPastTheMaximumIsRefusedAndBackspaceOnAnEmptyFieldIgnored) {
  GivenDrive();
  Activate();
  ASSERT_EQ(Focused(), kPasswordNewId) << "no password yet: no current one to give";
  // Of the 36 characters 32 stay, up to the digit 5. Backspace removes the 5 and ! takes its
  // place, which gives the ending 01234! on the drive, in capitals.
  const std::u16string too_long = u"abcdefghijklmnopqrstuvwxyz0123456789";  // 4 past the maximum
  // The first round fills the new field and the second the confirmation. The Tab at the end of the
  // second leaves the focus on Ok for the Enter below.
  for (int field = 0; field < 2; ++field) {
    Press(SCAN_NULL, CHAR_BACKSPACE);
    Type(too_long);
    EXPECT_TRUE(Shows(std::u16string(kDriveMaximum, u'*')));
    Press(SCAN_NULL, CHAR_BACKSPACE);
    Type(u"!");
    Tab();
  }
  Enter();
  EXPECT_EQ(ShownWindow(), page_);
  EXPECT_EQ(drive_.Password(), "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234!");
}

TEST_F(DrivePasswordDialog, EscapeLeavesAsCancelDoesAndNoTypedTextStaysBehind) {
  GivenDrive();
  const std::u16string typed = u"qz7xpw9k";
  const auto* bytes = reinterpret_cast<const uint8_t*>(typed.data());
  // The 16 bytes of the text as UTF-16, without the terminator, since a copy in a block need not
  // end there.
  const std::vector<uint8_t> secret(bytes, bytes + typed.size() * sizeof(char16_t));
  // The watch starts before the dialog opens, so that blocks freed while typing are checked as
  // well.
  firmware().pool().WatchFor(secret);
  Activate();
  Type(typed);
  Tab();
  Type(typed);
  Press(SCAN_ESC, 0);
  EXPECT_EQ(ShownWindow(), page_);
  EXPECT_EQ(drive_.Password(), "");
  // Two separate checks: a block still allocated may hold the text, and so may one that was given
  // back without being wiped.
  EXPECT_TRUE(firmware().pool().LiveBlocksHolding(secret).empty()) << "a block keeps the text";
  EXPECT_TRUE(firmware().pool().FreedBlocksHoldingWatched().empty()) << "freed unwiped";
}

struct DRIVE_CASE {
  const char* name;
  const char* held;  // the drive's password before, or null
  bool frozen;
  // Typed only when the drive holds a password, because otherwise the dialog has no field for it.
  const char16_t* current;
  const char16_t* typed;
  const char16_t* confirmation;
  const char16_t* question;  // what the dialog asks next, or null when it closes
  // In capitals, unlike the typed texts. Empty means that the drive ends without a password.
  const char* drive_after;
};

class DrivePasswordCases : public DrivePasswordDialog,
                           public testing::WithParamInterface<DRIVE_CASE> {};

TEST_P(DrivePasswordCases, TheDriveTakesThePasswordAndTheVariableNeverHoldsIt) {
  const DRIVE_CASE& c = GetParam();
  // The drive's state is complete before GivenDrive reads it into the variable.
  if (c.held != nullptr) drive_.HoldPassword(c.held);
  if (c.frozen) drive_.status |= kHddSecurityFrozen;
  GivenDrive();
  std::vector<std::vector<uint8_t>> secrets;
  for (const char16_t* text : {c.current, c.typed, c.confirmation}) {
    std::u16string typed(text);
    std::u16string upper(typed);
    // The text is looked for in both forms, since the dialog turns what was typed into capitals
    // for the drive and either copy could stay behind.
    for (char16_t& ch : upper) ch = static_cast<char16_t>(std::toupper(ch));
    // An empty entry has no bytes to look for.
    if (typed.empty()) continue;
    for (const std::u16string& form : {typed, upper}) {
      const auto* bytes = reinterpret_cast<const uint8_t*>(form.data());
      secrets.emplace_back(bytes, bytes + form.size() * sizeof(char16_t));
      firmware().pool().WatchFor(secrets.back());
    }
  }

  Activate();
  // Only a drive with a password has the current field, so only then is there one more text and
  // one more Tab on the way to Ok.
  if (c.held != nullptr) {
    Type(c.current);
    Tab();
  }
  Type(c.typed);
  Tab();
  Type(c.confirmation);
  Tab();
  Enter();

  if (c.question != nullptr) {
    EXPECT_EQ(ShownWindow(), gConfirmDialog);
    EXPECT_TRUE(Shows(c.question));
    // Enter answers the question with Ok, which must lead back to a fresh dialog and not to the
    // page.
    Enter();
    EXPECT_EQ(ShownWindow(), gPasswordDialogTree) << "Ok opens the dialog again";
    EXPECT_EQ(Focused(), c.held != nullptr ? kPasswordCurrentId : kPasswordNewId);
    // The cases type three characters into a field, so a field that kept its text would show
    // exactly three stars.
    EXPECT_FALSE(Shows(u"***")) << "with empty fields";
  } else {
    EXPECT_EQ(ShownWindow(), page_);
  }
  EXPECT_EQ(drive_.Password(), c.drive_after);
  // Checked for refused and accepted entries alike: the variable carries the drive's status, but
  // the password's bytes in it stay zero.
  EXPECT_EQ(StoredText(), std::vector<uint8_t>(kDriveMaximum * sizeof(CHAR16), 0))
      << "the typed text reached the variable";
  // The variable's enabled field must follow the drive after the dialog: Set turns it to 1, Clear
  // back to 0, and Refused leaves it 0.
  EXPECT_EQ(StatusEnabled(), std::string(c.drive_after).empty() ? 0 : 1)
      << "the page shows the drive's state as the drive has it";
  // Runs after the dialog has closed or opened again, so a block found here has outlived the entry
  // it was made for.
  for (const std::vector<uint8_t>& secret : secrets) {
    for (const FakePool::BLOCK& block : firmware().pool().LiveBlocksHolding(secret)) {
      ADD_FAILURE() << "a pool block of " << block.size << " bytes (allocation #" << block.sequence
                    << ") still holds a typed password";
    }
  }
  for (const FakePool::BLOCK& block : firmware().pool().FreedBlocksHoldingWatched()) {
    ADD_FAILURE() << "a pool block of " << block.size << " bytes (allocation #" << block.sequence
                  << ") was freed with a typed password in it";
  }
}

// Clear closes straight away, without the question that an ordinary setup password asks first.
// Refused enters a matching pair, so the entries pass and the error comes from the frozen drive's
// answer.
INSTANTIATE_TEST_SUITE_P(
    Drive, DrivePasswordCases,
    testing::Values(DRIVE_CASE{"Set", nullptr, false, u"", u"abc", u"abc", nullptr, "ABC"},
                    DRIVE_CASE{"Change", "ABC", false, u"abc", u"xyz", u"xyz", nullptr, "XYZ"},
                    DRIVE_CASE{"WrongCurrent", "ABC", false, u"abd", u"xyz", u"xyz",
                               u"Invalid Current Password. Retry?", "ABC"},
                    DRIVE_CASE{"Clear", "ABC", false, u"abc", u"", u"", nullptr, ""},
                    DRIVE_CASE{"Mismatch", nullptr, false, u"", u"abc", u"abd", u"Invalid Password",
                               ""},
                    DRIVE_CASE{"Refused", nullptr, true, u"", u"abc", u"abc",
                               u"The password was not changed. Retry?", ""}),
    [](const testing::TestParamInfo<DRIVE_CASE>& info) { return std::string(info.param.name); });
