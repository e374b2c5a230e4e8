#include "tests/monkey/board_setup.h"

#include <fstream>
#include <iterator>

#include "browser/engine/front_end_services.h"
#include "browser/engine/hii_protocols.h"
#include "browser/engine/post_services.h"
#include "frontend/front_end_start.h"
#include "gui/framework/application.h"
#include "reference-board/forms/board_nvram.h"
#include "reference-board/forms/board_package_list.h"
#include "tests/fake/device_path_bytes.h"
#include "tests/fake/hii_database.h"
#include "tests/fake/hii_package_builder.h"
#include "tests/fake/key_code_over_console.h"
#include "uefi/device_path.h"
#include "uefi/global_variable.h"
#include "uefi/hii_package.h"
#include "uefi/key_code.h"

namespace {

constexpr uint32_t kPlatformLangAttributes = 7;
constexpr EFI_GUID kBoardFormsPath = {
    0x5a1f0c3e, 0x7b21, 0x4d88, {0x9e, 3, 0x41, 6, 0x2d, 8, 1, 4}};

EFI_STATUS EFIAPI Extract(const EFI_HII_CONFIG_ACCESS_PROTOCOL*, const CHAR16*, CHAR16**,
                          CHAR16**) {
  return EFI_NOT_FOUND;
}
EFI_STATUS EFIAPI Route(const EFI_HII_CONFIG_ACCESS_PROTOCOL*, const CHAR16*, CHAR16**) {
  return EFI_NOT_FOUND;
}
EFI_STATUS EFIAPI Callback(const EFI_HII_CONFIG_ACCESS_PROTOCOL*, EFI_BROWSER_ACTION,
                           EFI_QUESTION_ID, uint8_t, EFI_IFR_TYPE_VALUE*,
                           EFI_BROWSER_ACTION_REQUEST*) {
  return EFI_UNSUPPORTED;
}

std::vector<uint8_t> FileBytes(const char* path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

BoardSetup* gRunning = nullptr;

}  // namespace

BoardSetup::BoardSetup() = default;
BoardSetup::~BoardSetup() {
  if (gRunning == this) gRunning = nullptr;
}

bool BoardSetup::StartBoard() {
  // Both the main loop and a modal one read a key once a pass: the pass hook runs there.
  key_code_ = std::make_unique<KeyCodeOverConsole>(firmware().console());
  keyboard_ = *key_code_->Protocol();
  // A pass reads until no key is left (piled-up keys are dropped), so a pass begins with the
  // first read after one that found nothing.
  keyboard_.read_key = [](KEY_CODE_PROTOCOL*, KEY_CODE_RECORD* key) EFIAPI -> EFI_STATUS {
    static bool pass_begins = true;
    if (pass_begins && gRunning != nullptr && gRunning->on_pass_) gRunning->on_pass_();
    KEY_CODE_PROTOCOL* inner = gRunning->key_code_->Protocol();
    const EFI_STATUS status = inner->read_key(inner, key);
    pass_begins = status != EFI_SUCCESS;
    return status;
  };
  gRunning = this;
  firmware().protocols().InstallPlatformProtocol(SystemTable()->console_in_handle,
                                                 kKeyCodeProtocolGuid, &keyboard_);
  if (firmware().variables().Find(u"PlatformLang", kGlobalVariableGuid) == nullptr) {
    firmware().variables().Put(u"PlatformLang", kGlobalVariableGuid, kPlatformLangAttributes,
                               {'e', 'n', '-', 'U', 'S', 0});
  }
  GivenBuiltDriverFile();
  driver_strings_ = FileBytes(FOYER_DRIVER_STRINGS);
  firmware().SetDriverPackageList(driver_strings_);
  // The board's forms driver writes its defaults where NVRAM holds nothing; a refusal leaves the
  // variables it could not write missing, as on the machine.
  CreateBoardVariables(RuntimeServices());
  const EFI_STATUS started = StartEngine();
  if (EFI_ERROR(started)) {
    ADD_FAILURE() << "the engine did not start: 0x" << std::hex << started;
    return false;
  }
  InstallBoardForms();
  firmware().protocols().InstallPlatformProtocol(nullptr, kGraphicsOutputProtocolGuid,
                                                 screen_.Protocol());
  firmware().protocols().InstallPlatformProtocol(nullptr, kPointerDeviceProtocolGuid,
                                                 pointer_.Protocol());
  return !::testing::Test::HasFailure();
}

void BoardSetup::InstallBoardForms() {
  access_ = {Extract, Route, Callback};
  forms_path_ = DevicePathBuilder().Vendor(HARDWARE_DEVICE_PATH, kBoardFormsPath).Build();
  ASSERT_EQ(BootServices()->install_multiple_protocol_interfaces(
                &forms_driver_, &kDevicePathProtocolGuid, forms_path_.data(),
                &kHiiConfigAccessProtocolGuid, &access_, nullptr),
            EFI_SUCCESS);
  const auto list = BuildBoardPackageList(FileBytes(FOYER_BOARD_STRINGS));
  ASSERT_TRUE(list.has_value());
  EFI_HII_HANDLE forms = nullptr;
  ASSERT_EQ(gHiiDatabase->new_package_list(
                gHiiDatabase, reinterpret_cast<const EFI_HII_PACKAGE_LIST_HEADER*>(list->data()),
                forms_driver_, &forms),
            EFI_SUCCESS);
}

EFI_STATUS BoardSetup::RunSetup(std::function<void()> on_pass, std::function<bool()> on_idle) {
  OnEveryPass(std::move(on_pass), std::move(on_idle));
  gPostState = kPostSetupRunning;
  const EFI_STATUS status = RunGraphicalSetup();
  OnEveryPass(nullptr, nullptr);
  return status;
}

void BoardSetup::OnEveryPass(std::function<void()> on_pass, std::function<bool()> on_idle) {
  on_pass_ = std::move(on_pass);
  firmware().events().SetIdleHandler(std::move(on_idle));
}

void BoardSetup::LeaveSetup() { CApplication::GetInstance()->Quit(); }

size_t BoardSetup::HiiStringCount() {
  size_t count = 0;
  for (const FakeHiiDatabase::PACKAGE_LIST& list : firmware().hii_database().Lists()) {
    for (const FakeHiiDatabase::PACKAGE& package : list.packages) {
      if (package.type != EFI_HII_PACKAGE_STRINGS) continue;
      const auto strings = ParseStringPackage(package.bytes);
      if (strings) count += strings->strings.size();
    }
  }
  return count;
}
