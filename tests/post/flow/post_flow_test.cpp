#include "tests/post/flow/post_flow_test.h"
#include "post/flow/post_status.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "browser/engine/front_end_services.h"
#include "browser/engine/post_services.h"
#include "post/boot/boot_options.h"
#include "tests/fake/bound_protocol.h"
#include "tests/fake/collation.h"
#include "tests/fake/device_path_bytes.h"
#include "tests/fake/key_code_over_console.h"
#include "uefi/board_contract.h"
#include "uefi/global_variable.h"
#include "uefi/key_code.h"

namespace {

constexpr EFI_GUID kTestDeviceGuid = {
    0x6c2e9a41, 0x1d3b, 0x4f70, {0x8e, 0x52, 0xa9, 0x13, 0xc7, 0x04, 0xbe, 0x65}};
constexpr size_t kSetupSize = 455;
constexpr uint64_t kNanosecondsPerMillisecond = 1'000'000;

std::u16string OptionName(uint16_t number) {
  char name[16];
  snprintf(name, sizeof(name), "Boot%04X", number);
  return std::u16string(name, name + 8);
}

// The front end as POST sees it: it records the entry, and either cannot start or keeps the
// machine.
EFI_STATUS RecordSetupEntry() {
  SetupEntries().push_back({PostStatus().state, VirtualMilliseconds()});
  Transcript() += "setup\n";
  if (SetupObserver()) SetupObserver()();
  if (FrontEndKeepsMachine()) EndWithTranscript();
  return EFI_NOT_FOUND;
}

}  // namespace

std::string& Transcript() {
  static std::string transcript;
  return transcript;
}

std::vector<SETUP_ENTRY>& SetupEntries() {
  static std::vector<SETUP_ENTRY> entries;
  return entries;
}

std::function<void()>& SetupObserver() {
  static std::function<void()> observer;
  return observer;
}

bool& FrontEndKeepsMachine() {
  static bool keeps = false;
  return keeps;
}

uint64_t VirtualMilliseconds() {
  return FakeFirmware::Current().events().NowNanoseconds() / kNanosecondsPerMillisecond;
}

void EndWithTranscript() {
  fputs(Transcript().c_str(), stderr);
  fflush(stderr);
  _exit(0);
}

PostFlowTest::PostFlowTest() = default;
PostFlowTest::~PostFlowTest() = default;

void PostFlowTest::SetUp() {
  EngineTest::SetUp();
  Transcript().clear();
  SetupEntries().clear();
  FrontEndKeepsMachine() = false;
  SetupObserver() = nullptr;
  recording_front_end_ = *gFrontEndServices;
  recording_front_end_.run_graphical_setup = RecordSetupEntry;
  installed_front_end_ = gFrontEndServices;
  gFrontEndServices = &recording_front_end_;
  collation_.metai_match = FakeMetaiMatch;
  firmware().protocols().InstallPlatformProtocol(nullptr, kUnicodeCollation2ProtocolGuid,
                                                 &collation_);
  key_code_ = std::make_unique<KeyCodeOverConsole>(firmware().console());
  firmware().protocols().InstallPlatformProtocol(SystemTable()->console_in_handle,
                                                 kKeyCodeProtocolGuid, key_code_->Protocol());
  PutVariable(u"PlatformLang", kGlobalVariableGuid, 7, {'e', 'n', '-', 'U', 'S', 0});
  BeforeDriverLoads();
  GivenBuiltDriverFile();
  GivenDriverStrings({{"en-US",
                       {{1, u"English"},
                        {4, u"Version %x.%02x.%04x. Copyright (C) %04x Foyer"},
                        {18, u"No option to boot to.\r\n\r\n\r"},
                        {19, u"Enter Password"},
                        {20, u"Invalid Password"},
                        {23, u"Entering Boot Menu..."},
                        {24, u"Press DEL or F2 to enter setup, F8 for the boot menu."},
                        {56, u"Ok"},
                        {2081, u"Not a picture"},
                        {2082, u"Other BMP kind"},
                        {2083, u"Progressive JPEG"},
                        {2084, u"Other JPEG kind"},
                        {2085, u"Damaged"},
                        {2086, u"Larger than the screen"}}}});
  ASSERT_EQ(StartEngine(), EFI_SUCCESS);
}

void PostFlowTest::TearDown() {
  FreeBootOptions();
  EngineTest::TearDown();
  gFrontEndServices = installed_front_end_;
}

std::vector<uint8_t> PostFlowTest::FilePathFor(const std::u16string& file) {
  return DevicePathBuilder().Vendor(HARDWARE_DEVICE_PATH, kTestDeviceGuid).FilePath(file).Build();
}

void PostFlowTest::PutBootOption(uint16_t number, bool active, const std::u16string& description) {
  const std::vector<uint8_t> path = FilePathFor(OptionName(number) + u".efi");
  const uint32_t attributes = active ? LOAD_OPTION_ACTIVE : 0;
  std::vector<uint8_t> bytes(6);
  std::memcpy(bytes.data(), &attributes, 4);
  const uint16_t path_size = static_cast<uint16_t>(path.size());
  std::memcpy(bytes.data() + 4, &path_size, 2);
  for (const char16_t c : description + u'\0') {
    bytes.push_back(static_cast<uint8_t>(c));
    bytes.push_back(static_cast<uint8_t>(c >> 8));
  }
  bytes.insert(bytes.end(), path.begin(), path.end());
  PutVariable(OptionName(number), kGlobalVariableGuid, 7, bytes);
}

void PostFlowTest::PutOrder(const std::vector<uint16_t>& order) {
  std::vector<uint8_t> bytes(order.size() * 2);
  std::memcpy(bytes.data(), order.data(), bytes.size());
  PutVariable(u"BootOrder", kGlobalVariableGuid, 7, bytes);
}

void PostFlowTest::PutVariable(const std::u16string& name, const EFI_GUID& guid,
                               uint32_t attributes, const std::vector<uint8_t>& bytes) {
  firmware().variables().Put(name, guid, attributes, bytes);
}

std::vector<uint8_t> PostFlowTest::Stored(const std::u16string& name, const EFI_GUID& guid) const {
  const auto* variable = const_cast<PostFlowTest*>(this)->firmware().variables().Find(name, guid);
  return variable != nullptr ? variable->data : std::vector<uint8_t>{};
}

uint32_t PostFlowTest::StoredU32(const std::u16string& name, const EFI_GUID& guid) const {
  const std::vector<uint8_t> bytes = Stored(name, guid);
  uint32_t value = 0xDEADBEEF;
  if (bytes.size() == 4) std::memcpy(&value, bytes.data(), 4);
  return value;
}

void PostFlowTest::PutSetup(const std::vector<std::pair<size_t, uint8_t>>& bytes) {
  std::vector<uint8_t> setup(kSetupSize);
  for (const auto& [offset, value] : bytes) setup.at(offset) = value;
  PutVariable(u"Setup", kSetupVariableGuid, 7, setup);
}

void PostFlowTest::ScriptImage(uint16_t number, EFI_STATUS status, bool takes_over) {
  firmware().images().Add({.device_path = FilePathFor(OptionName(number) + u".efi"),
                           .entry = [number, status, takes_over](EFI_HANDLE, EFI_SYSTEM_TABLE*) {
                             Transcript() += "booted " + std::to_string(number) + "\n";
                             if (takes_over) EndWithTranscript();
                             return status;
                           }});
}

size_t PostFlowTest::TimesShown(const std::u16string& text) {
  size_t times = 0;
  for (const std::u16string& written : firmware().console().OutputLog()) {
    if (written.find(text) != std::u16string::npos) ++times;
  }
  return times;
}
