#include "browser/engine/password_record.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "browser/engine/protocol_event.h"
#include "browser/lib/firmware_services.h"
#include "browser/lib/pool.h"
#include "browser/text/popup_text_edit.h"
#include "browser/text/text_opcodes.h"
#include "tests/browser/support/engine_test.h"
#include "tests/fake/variables.h"

namespace {

constexpr EFI_GUID kPasswordGuid = {
    0xC811FA38, 0x42C8, 0x4579, {0xA9, 0xBB, 0x60, 0xE9, 0x4E, 0xDD, 0xFB, 0x34}};
constexpr uint32_t kPasswordAttributes = 0x3;

class PasswordRecordTest : public EngineTest {
 protected:
  void GivenStoredRecord(const SETUP_PASSWORD_RECORD& record, size_t size) {
    std::vector<uint8_t> bytes(size);
    std::memcpy(bytes.data(), &record, std::min(size, sizeof(record)));
    firmware().variables().Put(u"OkaZubSetup", kPasswordGuid, kPasswordAttributes, bytes);
  }
};

TEST_F(PasswordRecordTest, StateComesFromTheStoredRecordOfSlotFive) {
  SETUP_PASSWORD_RECORD record = {};
  CHAR16 password[] = u"secret";
  EncodePassword(password, sizeof(password) - sizeof(CHAR16));
  std::memcpy(record.administrator_password, password, sizeof(password) - sizeof(CHAR16));
  GivenStoredRecord(record, sizeof(record));
  GivenBuiltDriverFile();
  ASSERT_EQ(StartEngine(), EFI_SUCCESS);
  EXPECT_EQ(GetPasswordState(), kAdministratorPasswordInstalled);
}

// A password control over a field of the record holds a password when its cached text is not
// empty: here the administrator's field is, and the user's is not.
TEST_F(PasswordRecordTest, APasswordControlIsSetWhenItsFieldHoldsText) {
  SETUP_PASSWORD_RECORD record = {};
  record.administrator_password[0] = u'A';
  GivenStoredRecord(record, sizeof(record));
  GivenBuiltDriverFile();
  ASSERT_EQ(StartEngine(), EFI_SUCCESS);

  const auto control_over = [](TEXT_STRING_OPCODE* question, uint16_t offset) {
    question->varstore_offset = offset;
    CONTROL_BASE control = {};
    control.record.variable_slot = kPasswordSlot;
    control.record.control_type = kControlPassword;
    control.record.question_opcode = reinterpret_cast<uint64_t>(question);
    return control;
  };
  TEXT_STRING_OPCODE user = MakeStringOpcode(0, 20);
  TEXT_STRING_OPCODE administrator = MakeStringOpcode(0, 20);
  const CONTROL_BASE user_control =
      control_over(&user, offsetof(SETUP_PASSWORD_RECORD, user_password));
  const CONTROL_BASE administrator_control =
      control_over(&administrator, offsetof(SETUP_PASSWORD_RECORD, administrator_password));
  EXPECT_FALSE(IsPasswordControlSet(&user_control.object));
  EXPECT_TRUE(IsPasswordControlSet(&administrator_control.object));
  EXPECT_FALSE(IsPasswordControlSet(nullptr));
}

TEST_F(PasswordRecordTest, AShortRecordInstallsNoPassword) {
  SETUP_PASSWORD_RECORD record = {};
  record.user_password[0] = 1;
  GivenStoredRecord(record, 40);
  GivenBuiltDriverFile();
  ASSERT_EQ(StartEngine(), EFI_SUCCESS);
  EXPECT_EQ(GetPasswordState(), 0u);
}

TEST_F(PasswordRecordTest, TypedPasswordsAreEncodedThroughTheHookInACopy) {
  GivenBuiltDriverFile();
  ASSERT_EQ(StartEngine(), EFI_SUCCESS);
  CHAR16 typed[] = u"ab";
  CHAR16* encoded = CopyAndEncodePassword(typed, 4);
  ASSERT_NE(encoded, typed);
  CHAR16 expected[] = u"ab";
  EncodePassword(expected, 4);
  EXPECT_EQ(std::memcmp(encoded, expected, 4), 0);
  EXPECT_EQ(std::u16string(typed), u"ab") << "the typed text stays as it was";
  FreePoolBuffer(encoded);
  CHAR16 empty[] = u"";
  EXPECT_EQ(CopyAndEncodePassword(empty, 0), empty);
}

int gNotified = 0;
void EFIAPI CountNotify(EFI_EVENT, void*) { ++gNotified; }

TEST_F(PasswordRecordTest, ANamedEventRunsItsNotificationsAndLeavesNoProtocol) {
  KeepFirmwareServices(firmware().DriverImage(), SystemTable());
  constexpr EFI_GUID kSaved = {
      0xD84BEFF0, 0x159A, 0x4B60, {0x9A, 0xB9, 0xAC, 0x5C, 0x47, 0x4B, 0xD3, 0xB1}};
  EFI_EVENT event = nullptr;
  void* registration = nullptr;
  ASSERT_EQ(
      BootServices()->create_event(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, CountNotify, nullptr, &event),
      EFI_SUCCESS);
  ASSERT_EQ(BootServices()->register_protocol_notify(&kSaved, event, &registration), EFI_SUCCESS);
  EXPECT_EQ(SignalProtocolEvent(kSaved), EFI_SUCCESS);
  EXPECT_EQ(gNotified, 1);
  EXPECT_FALSE(firmware().HasProtocol(kSaved));
  BootServices()->close_event(event);
}

}  // namespace
