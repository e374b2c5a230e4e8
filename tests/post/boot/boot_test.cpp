/*
 * Prepares the engine on the fake firmware for boot-option tests and moves options between C++
 * values and the bytes of UEFI variables. Setup puts the collation protocol, the language and the
 * strings in place first and starts the engine last. Writers and readers share the fake's variable
 * store: PutBootOption packs its data through LoadOption, and StoredOrder reads back through
 * StoredVariable what PutOrder or the tested code left there.
 */
#include "tests/post/boot/boot_test.h"

#include <cstring>

#include "post/boot/boot_options.h"
#include "tests/fake/collation.h"
#include "tests/fake/device_path_bytes.h"
#include "uefi/global_variable.h"

namespace {

constexpr EFI_GUID kTestDeviceGuid = {
    0x5b7a1f02, 0x3c4d, 0x4e5f, {0x80, 0x91, 0xa2, 0xb3, 0xc4, 0xd5, 0xe6, 0xf7}};

}  // namespace

void BootTest::SetUp() {
  EngineTest::SetUp();
  // Only this entry is filled in here; the others stay null from the member's initialiser, so a
  // call through one of them would crash.
  collation_.metai_match = FakeMetaiMatch;
  firmware().protocols().InstallPlatformProtocol(nullptr, kUnicodeCollation2ProtocolGuid,
                                                 &collation_);
  firmware().variables().Put(u"PlatformLang", kGlobalVariableGuid, 7, {'e', 'n', '-', 'U', 'S', 0});
  GivenBuiltDriverFile();
  GivenDriverStrings({{"en-US",
                       {{1, u"English"},
                        {56, u"Ok"},
                        {126, u"Secure Boot Violation"},
                        {127, u"The system found unauthorized changes."}}}});
  ASSERT_EQ(StartEngine(), EFI_SUCCESS);
}

void BootTest::TearDown() {
  FreeBootOptions();
  EngineTest::TearDown();
}

// Packs the attributes (4 bytes), the path size (2), the description in little-endian UTF-16 with
// its terminator, the path and the optional data. "Disk" with a 20-byte path and no data takes 6 +
// 10 + 20 = 36 bytes.
std::vector<uint8_t> BootTest::LoadOption(uint32_t attributes, const std::u16string& description,
                                          const std::vector<uint8_t>& path,
                                          const std::vector<uint8_t>& optional_data) {
  std::vector<uint8_t> bytes(6);
  std::memcpy(bytes.data(), &attributes, 4);
  const uint16_t path_size = static_cast<uint16_t>(path.size());
  std::memcpy(bytes.data() + 4, &path_size, 2);
  for (const char16_t c : description + u'\0') {
    bytes.push_back(static_cast<uint8_t>(c));
    bytes.push_back(static_cast<uint8_t>(c >> 8));
  }
  bytes.insert(bytes.end(), path.begin(), path.end());
  bytes.insert(bytes.end(), optional_data.begin(), optional_data.end());
  return bytes;
}

void BootTest::PutBootOption(uint16_t number, uint32_t attributes,
                             const std::u16string& description, const std::vector<uint8_t>& path,
                             const std::vector<uint8_t>& optional_data) {
  char name[16];
  // Four upper-case hex digits, so 26 gives "Boot001A": 8 characters, the count copied below.
  snprintf(name, sizeof(name), "Boot%04X", number);
  firmware().variables().Put(std::u16string(name, name + 8), kGlobalVariableGuid, 7,
                             LoadOption(attributes, description, path, optional_data));
}

void BootTest::PutOrder(const std::vector<uint16_t>& order) {
  std::vector<uint8_t> bytes(order.size() * 2);
  std::memcpy(bytes.data(), order.data(), bytes.size());
  firmware().variables().Put(u"BootOrder", kGlobalVariableGuid, 7, bytes);
}

std::vector<uint8_t> BootTest::StoredVariable(const std::u16string& name) const {
  const auto* variable =
      const_cast<BootTest*>(this)->firmware().variables().Find(name, kGlobalVariableGuid);
  return variable != nullptr ? variable->data : std::vector<uint8_t>{};
}

// An odd last byte is dropped: 5 bytes give two numbers.
std::vector<uint16_t> BootTest::StoredOrder() const {
  const std::vector<uint8_t> bytes = StoredVariable(u"BootOrder");
  std::vector<uint16_t> order(bytes.size() / 2);
  std::memcpy(order.data(), bytes.data(), order.size() * 2);
  return order;
}

// Gives 0xDEAD when the variable is absent or not 2 bytes long, which a test can tell from a
// stored zero.
uint16_t BootTest::StoredU16(const std::u16string& name, const EFI_GUID& guid) const {
  const auto* variable = const_cast<BootTest*>(this)->firmware().variables().Find(name, guid);
  uint16_t value = 0xDEAD;
  if (variable != nullptr && variable->data.size() == 2)
    std::memcpy(&value, variable->data.data(), 2);
  return value;
}

std::vector<uint8_t> BootTest::FilePathFor(const std::u16string& file) {
  return DevicePathBuilder().Vendor(HARDWARE_DEVICE_PATH, kTestDeviceGuid).FilePath(file).Build();
}
