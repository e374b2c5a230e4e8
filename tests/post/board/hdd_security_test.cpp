// Drives with a password feature as POST and the setup page meet them: the prompt of a locked
// drive, its tries, a drive whose tries have run out, the freeze before the boot, and the page's
// password questions.
#include <cstring>
#include <string>
#include <vector>

#include "browser/hooks/hook_runner.h"
#include "browser/variables/setup_slots.h"
#include "post/flow/post_screen.h"
#include "post/security/hdd_security.h"
#include "tests/browser/support/engine_test.h"
#include "tests/fake/device_path_bytes.h"
#include "tests/fake/key_code_over_console.h"
#include "uefi/disk_info.h"
#include "uefi/global_variable.h"
#include "uefi/ifr.h"

namespace {

// The storage driver's side of one drive: its security state, its password and the records in
// which it keeps the model name.
struct FakeDrive {
  HDD_SECURITY_PROTOCOL security{};
  EFI_DISK_INFO_PROTOCOL disk_info{};
  uint32_t port = 0;
  uint16_t status = kHddSecuritySupported | kHddSecurityEnabled;
  uint8_t password[kHddPasswordBytes] = {};
  std::vector<std::vector<uint8_t>> unlock_tries;
  int freezes = 0;
  std::vector<uint8_t> device_record = std::vector<uint8_t>(0x300);
  std::vector<uint8_t> name_holder = std::vector<uint8_t>(16);
  std::u16string model;
  std::vector<uint8_t> path;
  EFI_HANDLE handle = nullptr;
};

FakeDrive* DriveOf(HDD_SECURITY_PROTOCOL* self) { return reinterpret_cast<FakeDrive*>(self); }

EFI_STATUS EFIAPI GetStatus(HDD_SECURITY_PROTOCOL* self, uint16_t* status) {
  *status = DriveOf(self)->status;
  return EFI_SUCCESS;
}
EFI_STATUS EFIAPI Unlock(HDD_SECURITY_PROTOCOL* self, uint16_t, const uint8_t* password) {
  FakeDrive* drive = DriveOf(self);
  drive->unlock_tries.emplace_back(password, password + kHddPasswordBytes);
  if (std::memcmp(password, drive->password, kHddPasswordBytes) != 0) return EFI_DEVICE_ERROR;
  drive->status &= ~kHddSecurityLocked;
  return EFI_SUCCESS;
}
EFI_STATUS EFIAPI SetPassword(HDD_SECURITY_PROTOCOL* self, uint16_t, const uint8_t* password,
                              UINTN) {
  if (DriveOf(self)->status & kHddSecurityFrozen) return EFI_ACCESS_DENIED;
  std::memcpy(DriveOf(self)->password, password, kHddPasswordBytes);
  return EFI_SUCCESS;
}
EFI_STATUS EFIAPI Freeze(HDD_SECURITY_PROTOCOL* self) {
  DriveOf(self)->status |= kHddSecurityFrozen;
  ++DriveOf(self)->freezes;
  return EFI_SUCCESS;
}
EFI_STATUS EFIAPI WhichIde(EFI_DISK_INFO_PROTOCOL* self, uint32_t* channel, uint32_t* device) {
  *channel = reinterpret_cast<FakeDrive*>(reinterpret_cast<uint8_t*>(self) -
                                          offsetof(FakeDrive, disk_info))
                 ->port;
  *device = 0;
  return EFI_SUCCESS;
}

class HddSecurityTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    key_code_ = std::make_unique<KeyCodeOverConsole>(firmware().console());
    firmware().protocols().InstallPlatformProtocol(SystemTable()->console_in_handle,
                                                   kKeyCodeProtocolGuid, key_code_->Protocol());
    firmware().variables().Put(u"PlatformLang", kGlobalVariableGuid, 7,
                               {'e', 'n', '-', 'U', 'S', 0});
    GivenBuiltDriverFile();
    GivenDriverStrings({{"en-US",
                         {{1, u"English"},
                          {20, u"Invalid Password"},
                          {56, u"Ok"},
                          {157, u"Invalid Password. HDD is Locked"},
                          {158, u"HDD"},
                          {159, u"Enter User password:"},
                          {161, u"Power-off the system and then power it on to unlock the drive"},
                          {162, u"Press ESC To Enter Master Password"}}}});
    ASSERT_EQ(StartEngine(), EFI_SUCCESS);
  }

  // A locked AHCI drive on port `port` whose user password is `password`.
  FakeDrive& AddLockedDrive(const std::u16string& model, uint32_t port, const char* password) {
    auto& drive = drives_.emplace_back(std::make_unique<FakeDrive>());
    drive->security.get_status = GetStatus;
    drive->security.set_password = SetPassword;
    drive->security.unlock = Unlock;
    drive->security.freeze = Freeze;
    drive->security.bus_type = kHddBusAhci;
    drive->security.device_record = drive->device_record.data();
    drive->status |= kHddSecurityLocked;
    std::strncpy(reinterpret_cast<char*>(drive->password), password, kHddPasswordCharacters);
    drive->model = model + u"        ";  // the driver pads its name with blanks
    const void* holder = drive->name_holder.data();
    std::memcpy(drive->device_record.data() + 0x228, &holder, sizeof(holder));
    const void* name = drive->model.c_str();
    std::memcpy(drive->name_holder.data() + 8, &name, sizeof(name));
    drive->disk_info.which_ide = WhichIde;
    drive->port = port;
    drive->path = DevicePathBuilder().Acpi(0x0A0341D0, 0).Pci(0x1F, 2).Build();
    auto& protocols = firmware().protocols();
    drive->handle =
        protocols.InstallPlatformProtocol(nullptr, kDevicePathProtocolGuid, drive->path.data());
    protocols.InstallPlatformProtocol(drive->handle, kDiskInfoProtocolGuid, &drive->disk_info);
    protocols.InstallPlatformProtocol(drive->handle, kHddSecurityProtocolGuid, &drive->security);
    protocols.InstallPlatformProtocol(drive->handle, HDD_SECURITY_NOTIFY_PROTOCOL, nullptr);
    return *drive;
  }

  // True when some output of the driver held `text`, whatever was drawn over it since.
  bool Showed(const std::u16string& text) {
    for (const std::u16string& output : firmware().console().OutputLog()) {
      if (output.find(text) != std::u16string::npos) return true;
    }
    return false;
  }

  void Type(uint64_t at_ms, const std::u16string& text) {
    for (const char16_t c : text) PressLater(at_ms += 10, Key::Char(c));
    PressLater(at_ms + 10, Key::Enter());
  }

  std::unique_ptr<KeyCodeOverConsole> key_code_;
  std::vector<std::unique_ptr<FakeDrive>> drives_;
};

std::vector<uint8_t> Padded(const char* text) {
  std::vector<uint8_t> bytes(kHddPasswordBytes, 0);
  std::memcpy(bytes.data(), text, std::strlen(text));
  return bytes;
}

TEST_F(HddSecurityTest, ALockedDriveIsAskedForByItsPortAndUnlockedInAnyCase) {
  FakeDrive& drive = AddLockedDrive(u"DISK1", 3, "ABC");
  Type(100, u"abc");

  CheckBootPasswordHook(nullptr);

  EXPECT_TRUE(Showed(u"P3:DISK1"));
  EXPECT_TRUE(Showed(u"Enter User password:"));
  ASSERT_EQ(drive.unlock_tries.size(), 1u);
  EXPECT_EQ(drive.unlock_tries[0], Padded("ABC"));
  EXPECT_EQ(drive.status & kHddSecurityLocked, 0);
  EXPECT_FALSE(firmware().Connects().empty()) << "the drive is connected again once unlocked";

  FreezeHddSecurityDevices();
  FreezeHddSecurityDevices();
  EXPECT_EQ(drive.freezes, 1);
  EXPECT_TRUE(gHddSecurityFrozen);
  EXPECT_EQ(std::vector<uint8_t>(gHddSecurityDevices[0].last_password,
                                 gHddSecurityDevices[0].last_password + kHddPasswordBytes),
            std::vector<uint8_t>(kHddPasswordBytes, 0))
      << "no password outlives the freeze";
}

TEST_F(HddSecurityTest, ATypedDrivePasswordIsInNoPoolBlockOnceTheDrivesAreFrozen) {
  AddLockedDrive(u"DISK1", 3, "QZ7XPW9K");
  const std::string typed = "qz7xpw9k";
  const std::string sent = "QZ7XPW9K";
  std::vector<std::vector<uint8_t>> forms = {{typed.begin(), typed.end()},
                                             {sent.begin(), sent.end()}};
  std::vector<uint8_t> wide;
  for (char c : typed) wide.insert(wide.end(), {static_cast<uint8_t>(c), 0});
  forms.push_back(wide);
  for (const auto& form : forms) firmware().pool().WatchFor(form);
  Type(100, u"qz7xpw9k");

  CheckBootPasswordHook(nullptr);
  FreezeHddSecurityDevices();

  for (const auto& form : forms) {
    EXPECT_TRUE(firmware().pool().LiveBlocksHolding(form).empty())
        << "a held pool block keeps the password";
  }
  for (const FakePool::BLOCK& block : firmware().pool().FreedBlocksHoldingWatched()) {
    ADD_FAILURE() << "a pool block of " << block.size << " bytes (allocation #" << block.sequence
                  << ") was freed with the password in it";
  }
  EXPECT_FALSE(Showed(u"qz7xpw9k")) << "the console showed the password";
}

// Console input may arrive inside a notification, where no key reaches a prompt: the page still
// counts the drive, a freeze asked for at that level leaves the drive to the boot, and the boot
// asks for its password before it freezes it.
TEST_F(HddSecurityTest, ADriveFoundAtCallbackLevelIsCountedAndAskedBeforeItIsFrozen) {
  FakeDrive& drive = AddLockedDrive(u"DISK1", 3, "ABC");
  EFI_BOOT_SERVICES* boot = SystemTable()->boot_services;

  EFI_TPL caller = boot->raise_tpl(TPL_CALLBACK);
  CheckBootPasswordHook(nullptr);
  FreezeHddSecurityDevices();  // another driver, through the POST status protocol
  boot->restore_tpl(caller);

  const auto* variable =
      firmware().variables().Find(kDriveSecurityVariableName, kDriveSecurityVariableGuid);
  ASSERT_NE(variable, nullptr);
  EXPECT_EQ(variable->data[0], 1) << "the drive count";
  EXPECT_EQ(drive.freezes, 0);
  EXPECT_TRUE(drive.unlock_tries.empty());

  Type(100, u"abc");
  FreezeHddSecurityDevices();  // the boot

  EXPECT_EQ(drive.status & kHddSecurityLocked, 0);
  EXPECT_EQ(drive.freezes, 1);
}

TEST_F(HddSecurityTest, ThreeWrongPasswordsLeaveTheDriveLockedAndPostGoesOn) {
  FakeDrive& drive = AddLockedDrive(u"DISK1", 3, "ABC");
  // 40 characters typed: the drive sees the first 32, NUL-padded.
  Type(100, u"0123456789012345678901234567890123456789");
  PressLater(2000, Key::Enter());  // "Invalid Password"
  Type(3000, u"xyz");
  PressLater(4000, Key::Enter());
  Type(5000, u"abd");
  PressLater(6000, Key::Enter());  // "Invalid Password. HDD is Locked"

  CheckBootPasswordHook(nullptr);

  ASSERT_EQ(drive.unlock_tries.size(), 3u);
  EXPECT_EQ(drive.unlock_tries[0], Padded("01234567890123456789012345678901"));
  EXPECT_NE(drive.status & kHddSecurityLocked, 0);
  EXPECT_TRUE(Showed(u"Invalid Password. HDD is Locked"));
  bool reported = false;
  for (const auto& report : firmware().status_code().Reports()) {
    reported =
        reported || (report.type == kHddErrorCodeType && report.value == kHddLockedErrorCode);
  }
  EXPECT_TRUE(reported);
}

TEST_F(HddSecurityTest, ADriveWhoseTriesRanOutIsNotAskedForAPassword) {
  FakeDrive& drive = AddLockedDrive(u"DISK1", 3, "ABC");
  drive.status |= kHddSecurityTriesExpired;
  PressLater(100, Key::Enter());

  CheckBootPasswordHook(nullptr);

  EXPECT_TRUE(drive.unlock_tries.empty());
  EXPECT_TRUE(Showed(u"Power-off the system and then power it on to unlock the drive"));
  EXPECT_FALSE(Showed(u"Enter User password:"));
}

// A password question of the drive-security page at `offset` of its variable.
struct DrivePasswordQuestion {
  explicit DrivePasswordQuestion(uint16_t offset) {
    opcode[0] = EFI_IFR_PASSWORD_OP;
    opcode[1] = sizeof(opcode);
    std::memcpy(opcode + kIfrVarStoreInfoOffset, &offset, sizeof(offset));
    control.variable_slot = kDriveSecuritySlot;
    control.question_opcode = reinterpret_cast<uint64_t>(opcode);
  }
  uint8_t opcode[16] = {};
  CONTROL_RECORD control{};
};

TEST_F(HddSecurityTest, APasswordTheDriveRefusesIsReportedAndNeverStoredAsText) {
  FakeDrive& drive = AddLockedDrive(u"DISK1", 3, "ABC");
  drive.status |= kHddSecurityFrozen;  // a frozen drive takes no new password
  drive.status &= ~kHddSecurityLocked;
  LoadHddSecuritySetupState(0);
  DrivePasswordQuestion user(16);
  CHAR16 typed[] = u"secret";

  EXPECT_EQ(ChangeHddPasswordControl(&user.control, typed), EFI_DEVICE_ERROR);
  bool reported = false;
  for (const auto& report : firmware().status_code().Reports()) {
    reported = reported || report.type == kHddErrorCodeType;
  }
  EXPECT_TRUE(reported);

  drive.status &= ~kHddSecurityFrozen;
  EXPECT_EQ(ChangeHddPasswordControl(&user.control, typed), EFI_SUCCESS);
  EXPECT_EQ(std::vector<uint8_t>(drive.password, drive.password + kHddPasswordBytes),
            Padded("SECRET"));

  // A question of another variable is the caller's to store.
  DrivePasswordQuestion other(16);
  other.control.variable_slot = kPasswordSlot;
  EXPECT_EQ(ChangeHddPasswordControl(&other.control, typed), EFI_UNSUPPORTED);
}

TEST_F(HddSecurityTest, WithoutTheDriveRecordThePagesQuestionsAreNotFound) {
  DrivePasswordQuestion user(16);
  EXPECT_EQ(SubmitHddPasswordControl(&user.control, u"abc", 1), EFI_NOT_FOUND);
  EXPECT_EQ(LoadHddSecuritySetupState(0), 0);
  const auto* variable =
      firmware().variables().Find(kDriveSecurityVariableName, kDriveSecurityVariableGuid);
  ASSERT_NE(variable, nullptr);
  EXPECT_EQ(variable->data, std::vector<uint8_t>(kDriveSecurityVariableSize, 0));
}

// In quiet boot the drive prompt blanks the logo; once the drive is unlocked the logo is back.
TEST_F(HddSecurityTest, TheQuietBootPictureIsBackAfterTheDrivePrompt) {
  constexpr uint32_t kLogoBlue = 0x0000FF;
  FakeGraphicsOutput& screen = firmware().AddGraphicsOutput();
  LocateGraphicsOutput();
  ASSERT_NE(gGraphicsOutput, nullptr);
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL blue = {.blue = 0xFF, .green = 0, .red = 0, .reserved = 0};
  gGraphicsOutput->blt(gGraphicsOutput, &blue, EfiBltVideoFill, 0, 0, 0, 0, screen.Width(),
                       screen.Height(), 0);
  gQuietBoot = 1;
  AddLockedDrive(u"DISK1", 3, "ABC");
  Type(100, u"abc");

  CheckBootPasswordHook(nullptr);

  ASSERT_TRUE(Showed(u"Enter User password:"));
  EXPECT_EQ(screen.Pixel(screen.Width() / 2, screen.Height() / 2), kLogoBlue);
}

}  // namespace
