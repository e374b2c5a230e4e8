/*
 * Brings up a simulated board for a test, runs graphical setup or a whole boot on it, and reads
 * back what was stored. StartBoard comes first: it fills the fake firmware, starts the engine,
 * then adds forms, screen and pointer. After that the key-reading function drives the test, since
 * the hook set by OnEveryPass runs inside it. RunSetup returns when setup ends, while BootToSetup
 * ends the process through EndBoot, which suits a death test's child. GivenBootOptions and
 * BootToSetup must use the same device paths, so both take them from OptionPath.
 */
#include "tests/monkey/board_setup.h"
#include "post/flow/post_status.h"

#include <unistd.h>

#include <cstdio>

#include "browser/engine/front_end_services.h"
#include "browser/engine/hii_protocols.h"
#include "browser/engine/post_services.h"
#include "frontend/front_end_start.h"
#include "gui/framework/application.h"
#include "reference-board/forms/board_nvram.h"
#include "reference-board/forms/board_package_list.h"
#include "tests/fake/collation.h"
#include "tests/fake/device_path_bytes.h"
#include "tests/fake/hii_database.h"
#include "tests/fake/hii_package_builder.h"
#include "tests/fake/key_code_over_console.h"
#include "tests/support/board_forms_driver.h"
#include "uefi/device_path.h"
#include "uefi/global_variable.h"
#include "uefi/hii_package.h"
#include "uefi/key_code.h"
#include "uefi/simple_text.h"

namespace {

constexpr uintptr_t kChassisHeaderModeWindow = 0xFEC30000;
constexpr size_t kChassisHeaderModeWindowSize = 16;

constexpr uint32_t kPlatformLangAttributes = 7;
constexpr EFI_GUID kBoardFormsPath = {
    0x5a1f0c3e, 0x7b21, 0x4d88, {0x9e, 3, 0x41, 6, 0x2d, 8, 1, 4}};

// The keyboard functions are plain function pointers and can capture nothing, so they find their
// board through this pointer.
BoardSetup* gRunning = nullptr;

}  // namespace

BoardSetup::BoardSetup() = default;
BoardSetup::~BoardSetup() {
  // Clears the pointer only if it is still this board's, so destroying an older board does not
  // detach a newer one.
  if (gRunning == this) gRunning = nullptr;
}

// Gives 0 outside a running test. Callers compare two readings, so results recorded before their
// own work do not count against them.
int BoardSetup::FailuresSoFar() {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  return test == nullptr ? 0 : test->result()->total_part_count();
}

// Returns false if the engine refuses to start or if a step recorded a test failure on the way.
bool BoardSetup::StartBoard() {
  const int failures_before = FailuresSoFar();
  // Both the main loop and a modal one read a key once a pass: the pass hook runs there.
  key_code_ = std::make_unique<KeyCodeOverConsole>(firmware().console());
  // A copy, so that two functions can be replaced while the inner protocol stays whole. The
  // firmware is given this member's address, so the board must outlive any use of the keyboard.
  keyboard_ = *key_code_->Protocol();
  // A pass reads until no key is left (piled-up keys are dropped), so a pass begins with the
  // first read after one that found nothing.
  keyboard_.read_key = [](KEY_CODE_PROTOCOL*, KEY_CODE_RECORD* key) EFIAPI -> EFI_STATUS {
    // With two keys waiting, the reads give success, success, failure: the hook runs before the
    // first read only, and next before the read that follows the failure.
    static bool pass_begins = true;
    // The hook runs ahead of the inner read, so a key it presses can be taken in the same pass.
    if (pass_begins && gRunning != nullptr && gRunning->on_pass_) gRunning->on_pass_();
    KEY_CODE_PROTOCOL* inner = gRunning->key_code_->Protocol();
    const EFI_STATUS status = inner->read_key(inner, key);
    pass_begins = status != EFI_SUCCESS;
    return status;
  };
  keyboard_.reset = [](KEY_CODE_PROTOCOL*, BOOLEAN extended) EFIAPI -> EFI_STATUS {
    KEY_CODE_PROTOCOL* inner = gRunning->key_code_->Protocol();
    return inner->reset(inner, extended);
  };
  gRunning = this;
  firmware().protocols().InstallPlatformProtocol(SystemTable()->console_in_handle,
                                                 kKeyCodeProtocolGuid, &keyboard_);
  // A language that the test stored beforehand is kept.
  if (firmware().variables().Find(u"PlatformLang", kGlobalVariableGuid) == nullptr) {
    firmware().variables().Put(u"PlatformLang", kGlobalVariableGuid, kPlatformLangAttributes,
                               {'e', 'n', '-', 'U', 'S', 0});
  }
  collation_.metai_match = FakeMetaiMatch;
  firmware().protocols().InstallPlatformProtocol(nullptr, kUnicodeCollation2ProtocolGuid,
                                                 &collation_);
  GivenBuiltDriverFile();
  driver_strings_ = ReadFileBytes(FOYER_DRIVER_STRINGS);
  firmware().SetDriverPackageList(driver_strings_);
  // The board's forms driver writes its defaults where NVRAM holds nothing; a refusal leaves the
  // variables it could not write missing, as on the machine.
  CreateBoardVariables(RuntimeServices());
  // The chipset words that set the chassis fan header's drive mode, which the fan window writes.
  firmware().hardware().MapMmio(kChassisHeaderModeWindow, kChassisHeaderModeWindowSize);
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
  // A failed ASSERT in InstallBoardForms leaves only that function, so the count is what carries
  // its failure out to the caller.
  return FailuresSoFar() == failures_before;
}

// Stands apart from StartBoard because ASSERT_TRUE needs a function that returns void.
void BoardSetup::InstallBoardForms() {
  ASSERT_TRUE(board_forms_.Install(BootServices(), FOYER_BOARD_STRINGS, kBoardFormsPath));
}

EFI_STATUS BoardSetup::RunSetup(std::function<void()> on_pass, std::function<bool()> on_idle) {
  OnEveryPass(std::move(on_pass), std::move(on_idle));
  SetPostState(kPostSetupRunning);
  const EFI_STATUS status = RunGraphicalSetup();
  // Drops both hooks before returning, as they may refer to the caller's locals.
  OnEveryPass(nullptr, nullptr);
  return status;
}

void BoardSetup::OnEveryPass(std::function<void()> on_pass, std::function<bool()> on_idle) {
  on_pass_ = std::move(on_pass);
  firmware().events().SetIdleHandler(std::move(on_idle));
}

void BoardSetup::LeaveSetup() { CApplication::GetInstance()->Quit(); }

namespace {

constexpr EFI_GUID kOptionDevice = {0x2f7d9a10, 0x6b3e, 0x4c21, {0x9d, 0x05, 7, 7, 1, 2, 3, 4}};
constexpr uint32_t kStoredAttributes = 7;
constexpr uint64_t kNanosecondsPerMillisecond = 1'000'000;
constexpr uint64_t kF2AfterMilliseconds = 500;

// Four upper-case hex digits: 10 gives Boot000A. Exactly eight characters are copied, so the
// number must lie in 0 to 0xFFFF.
std::u16string OptionName(int number) {
  char name[16];
  std::snprintf(name, sizeof(name), "Boot%04X", number);
  return std::u16string(name, name + 8);
}

std::vector<uint8_t> OptionPath(int number) {
  return DevicePathBuilder()
      .Vendor(HARDWARE_DEVICE_PATH, kOptionDevice)
      .FilePath(u"\\EFI\\" + OptionName(number) + u".efi")
      .Build();
}

}  // namespace

std::vector<uint8_t> BoardSetup::BootOptionPath(int number) { return OptionPath(number); }

// Writes each option as a UEFI load option: four attribute bytes, the path's length in two bytes
// with the low one first, the description in UTF-16, then the path. A path of 0x0134 bytes has its
// length stored as 34 01.
void BoardSetup::GivenBootOptions() {
  std::vector<uint8_t> order;
  for (int number = 1; number <= kBootOptions; ++number) {
    const std::vector<uint8_t> path = OptionPath(number);
    std::vector<uint8_t> option = {LOAD_OPTION_ACTIVE,       0, 0, 0, uint8_t(path.size()),
                                   uint8_t(path.size() >> 8)};
    // The number becomes a single character, so the name is a proper digit only for 1 to 9.
    for (char16_t c : u"Disk " + std::u16string(1, u'0' + char16_t(number))) {
      option.push_back(uint8_t(c));
      option.push_back(uint8_t(c >> 8));
    }
    // The terminator of the description; the path is found right behind it.
    option.insert(option.end(), {0, 0});
    option.insert(option.end(), path.begin(), path.end());
    firmware().variables().Put(OptionName(number), kGlobalVariableGuid, kStoredAttributes, option);
    // Order entries are 16 bits, low byte first, so options 1 and 2 give 01 00 02 00.
    order.insert(order.end(), {uint8_t(number), 0});
  }
  firmware().variables().Put(u"BootOrder", kGlobalVariableGuid, kStoredAttributes, order);
}

// Counts an option only if its variable exists and BootOrder names it. Without BootOrder the
// result is 0, and an option listed twice counts once.
int BoardSetup::StoredBootOptions() {
  const FakeVariableStore::VARIABLE* order =
      firmware().variables().Find(u"BootOrder", kGlobalVariableGuid);
  int found = 0;
  for (int number = 1; number <= kBootOptions; ++number) {
    if (firmware().variables().Find(OptionName(number), kGlobalVariableGuid) == nullptr) continue;
    bool listed = false;
    // Stepping by two with at + 1 in range leaves out an odd last byte.
    for (size_t at = 0; order != nullptr && at + 1 < order->data.size(); at += 2) {
      listed = listed || (order->data[at] | order->data[at + 1] << 8) == number;
    }
    if (listed) ++found;
  }
  return found;
}

void BoardSetup::EndBoot(const char* how, int failures_before) {
  // A death test keeps only stderr: the failures of this boot go there too.
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const int failures = FailuresSoFar();
  for (int i = failures_before; test != nullptr && i < failures; ++i) {
    std::fprintf(stderr, "%s\n", test->result()->GetTestPartResult(i).message());
  }
  std::fputs(how, stderr);
  std::fflush(stderr);
  // Ends the process at once, without destructors or exit handlers, so anything worth reporting
  // has to be written before this.
  _exit(failures != failures_before ? 1 : 0);
}

// The returned function gives true once the pass number reaches the limit. BootToSetup counts from
// 1, so a limit of 8 presses seven keys, on passes 1 to 7, beginning with the second entry and
// ending with the first.
std::function<bool(int)> BoardSetup::WalkFirstPage(int passes) {
  // A short walk through the first page and back, a key a pass.
  static constexpr uint16_t kWalk[] = {SCAN_DOWN, SCAN_DOWN, SCAN_RIGHT, SCAN_DOWN,
                                       SCAN_LEFT, SCAN_UP,   SCAN_ESC};
  FakeConsole* console = &firmware().console();
  return [console, passes](int pass) {
    if (pass >= passes) return true;
    EFI_KEY_DATA key{};
    key.key.scan_code = kWalk[static_cast<size_t>(pass) % std::size(kWalk)];
    console->Press(key);
    return false;
  };
}

// Control does not come back to the caller: setup, a started boot image and a flow that runs out
// all lead to EndBoot. The end hook runs before it, so failures the hook records are still seen.
void BoardSetup::BootToSetup(std::function<bool(int)> in_setup, std::function<void()> at_end) {
  // Static because the image entry below is a plain function pointer: it can reach static locals
  // without a capture.
  static int failures_before;
  static std::function<void()> end_hook;
  failures_before = FailuresSoFar();
  end_hook = std::move(at_end);
  FakeConsole* console = &firmware().console();
  firmware().events().At(kF2AfterMilliseconds * kNanosecondsPerMillisecond, [console] {
    EFI_KEY_DATA f2{};
    f2.key.scan_code = SCAN_F2;
    console->Press(f2);
  });
  for (int number = 1; number <= kBootOptions; ++number) {
    firmware().images().Add({.device_path = OptionPath(number),
                             .entry = [](EFI_HANDLE, EFI_SYSTEM_TABLE*) -> EFI_STATUS {
                               if (end_hook) end_hook();
                               EndBoot("booted\n", failures_before);
                             }});
  }
  // Shared, so copies of the hook advance one counter.
  auto pass = std::make_shared<int>(0);
  OnEveryPass(
      [pass, in_setup] {
        // Passes before setup is up are not counted, so the first call of in_setup gets 1.
        if (!PostStatus().in_setup || !in_setup(++*pass)) return;
        if (end_hook) end_hook();
        EndBoot("reached setup\n", failures_before);
      },
      nullptr);
  gPostManagerInterface.run_post_boot_flow();
  if (end_hook) end_hook();
  EndBoot("POST ended without setup or a boot\n", failures_before + 1);
}

// Adds up the strings of every string package in every list. A string held in two packages counts
// twice, and a package that does not parse adds nothing.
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
