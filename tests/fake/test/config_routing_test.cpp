/*
 * Exercises the HII configuration routing protocol of the fake firmware through its public calls.
 * One test turns a block of bytes into a configuration string and back. Another puts a
 * configuration access protocol on a handle and checks that requests and settings reach it by the
 * device path spelled in the string. The functions of that protocol are plain callbacks, so they
 * find the running test's store through a global pointer, which has to be set before the first
 * routed call. The last fixture leaves the routing protocol out of the firmware.
 */
#include <string>

#include "tests/fake/device_path_bytes.h"
#include "tests/fake/firmware_test.h"
#include "uefi/hii_config_access.h"
#include "uefi/hii_config_routing.h"
#include "uefi/hii_database.h"

namespace {

// A store's header, with the device path of the owner's handle in PATH.
std::u16string Header(const std::vector<uint8_t>& path) {
  std::u16string header = u"GUID=00112233445566778899aabbccddeeff&NAME=0053006500740075&PATH=";
  constexpr char16_t kHex[] = u"0123456789abcdef";
  // Each byte becomes two lowercase digits in memory order, high nibble first, so the bytes 01 0A
  // are written as "010a".
  for (const uint8_t byte : path) {
    header.push_back(kHex[byte >> 4]);
    header.push_back(kHex[byte & 0xF]);
  }
  return header;
}

class ConfigRoutingTest : public FirmwareTest {
 protected:
  void SetUp() override {
    FirmwareTest::SetUp();
    void* protocol = nullptr;
    ASSERT_EQ(BootServices()->locate_protocol(&kHiiConfigRoutingProtocolGuid, nullptr, &protocol),
              EFI_SUCCESS);
    routing_ = static_cast<EFI_HII_CONFIG_ROUTING_PROTOCOL*>(protocol);
  }

  EFI_HII_CONFIG_ROUTING_PROTOCOL* routing_ = nullptr;
  // Installing the path on a handle passes a pointer into this vector, so the bytes have to live
  // as long as the installation.
  const std::vector<uint8_t> path_ =
      DevicePathBuilder().Vendor(HARDWARE_DEVICE_PATH, {7, 7, 7, {7}}).Build();
};

TEST_F(ConfigRoutingTest, BlocksBecomeValuesMostSignificantByteFirst) {
  const uint8_t block[] = {0x34, 0x12, 0x01, 0xFF};
  // Offset 0 with width 2 covers the bytes 34 12, a little-endian number that is printed as 1234.
  // Offset 2 gives 01, and the 0xFF at offset 3 is not asked for, so it must not show up in the
  // result.
  const std::u16string request = Header(path_) + u"&OFFSET=0&WIDTH=2&OFFSET=2&WIDTH=1";
  CHAR16* config = nullptr;
  CHAR16* progress = nullptr;
  ASSERT_EQ(routing_->block_to_config(routing_, request.c_str(), block, sizeof(block), &config,
                                      &progress),
            EFI_SUCCESS);
  EXPECT_EQ(std::u16string(config),
            Header(path_) + u"&OFFSET=0&WIDTH=2&VALUE=1234&OFFSET=2&WIDTH=1&VALUE=01");
  // Progress at the terminator means that the whole request was consumed.
  EXPECT_EQ(*progress, 0);

  uint8_t back[4] = {};
  UINTN size = sizeof(back);
  ASSERT_EQ(routing_->config_to_block(routing_, config, back, &size, &progress), EFI_SUCCESS);
  EXPECT_EQ(back[0], 0x34);
  EXPECT_EQ(back[1], 0x12);
  EXPECT_EQ(back[2], 0x01);
  BootServices()->free_pool(config);

  // The element ends at 2 + 2 = 4, but only 2 bytes are offered, so the call fails and hands back
  // the needed 4 in size.
  size = 2;
  EXPECT_EQ(
      routing_->config_to_block(routing_, (Header(path_) + u"&OFFSET=2&WIDTH=2&VALUE=1").c_str(),
                                back, &size, &progress),
      EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ(size, 4u);

  // Offset 3 plus width 2 ends at 5, one past the 4-byte block. Progress then stops at the
  // ampersand that opens the failing element.
  const std::u16string beyond = Header(path_) + u"&OFFSET=3&WIDTH=2";
  EXPECT_EQ(
      routing_->block_to_config(routing_, beyond.c_str(), block, sizeof(block), &config, &progress),
      EFI_DEVICE_ERROR);
  EXPECT_EQ(std::u16string(progress), u"&OFFSET=3&WIDTH=2");
}

// The routing protocol sees only access. The strings are copies of the last argument of each
// callback, so the test can compare them after the call has returned.
struct STORE {
  EFI_HII_CONFIG_ACCESS_PROTOCOL access;
  std::u16string last_request;
  std::u16string last_route;
};
// The callbacks dereference this unchecked, and it points at a local of the test, so it is usable
// only while that test runs.
STORE* gStore = nullptr;

// Echoes the request with one value at the end, which fits only a request whose last element is
// the one to answer. The answer is pool memory that the caller frees.
EFI_STATUS EFIAPI Extract(const EFI_HII_CONFIG_ACCESS_PROTOCOL*, const CHAR16* request,
                          CHAR16** progress, CHAR16** results) {
  gStore->last_request = request;
  const std::u16string answer = gStore->last_request + u"&VALUE=2a";
  // The extra unit is for the terminator, which the copy below takes along.
  FakeFirmware::Current().BootServices()->allocate_pool(
      EfiBootServicesData, (answer.size() + 1) * sizeof(CHAR16), reinterpret_cast<void**>(results));
  std::char_traits<char16_t>::copy(*results, answer.c_str(), answer.size() + 1);
  *progress = const_cast<CHAR16*>(request) + gStore->last_request.size();
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI Route(const EFI_HII_CONFIG_ACCESS_PROTOCOL*, const CHAR16* configuration,
                        CHAR16** progress) {
  gStore->last_route = configuration;
  *progress = const_cast<CHAR16*>(configuration) + gStore->last_route.size();
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI Callback(const EFI_HII_CONFIG_ACCESS_PROTOCOL*, EFI_BROWSER_ACTION,
                           EFI_QUESTION_ID, uint8_t, EFI_IFR_TYPE_VALUE*,
                           EFI_BROWSER_ACTION_REQUEST*) {
  return EFI_UNSUPPORTED;
}

TEST_F(ConfigRoutingTest, RequestsReachTheOwnerOfThePath) {
  STORE store{{Extract, Route, Callback}, {}, {}};
  gStore = &store;
  EFI_HANDLE owner = nullptr;
  // The null owner makes the call create a new handle that carries both the path and the access
  // protocol, which ties the PATH in a string to its callbacks.
  ASSERT_EQ(BootServices()->install_multiple_protocol_interfaces(
                &owner, &kDevicePathProtocolGuid, path_.data(), &kHiiConfigAccessProtocolGuid,
                &store.access, nullptr),
            EFI_SUCCESS);

  const std::u16string request = Header(path_) + u"&OFFSET=0&WIDTH=1";
  CHAR16* progress = nullptr;
  CHAR16* results = nullptr;
  ASSERT_EQ(routing_->extract_config(routing_, request.c_str(), &progress, &results), EFI_SUCCESS);
  EXPECT_EQ(store.last_request, request);
  EXPECT_EQ(std::u16string(results), request + u"&VALUE=2a");
  BootServices()->free_pool(results);

  ASSERT_EQ(routing_->route_config(routing_, (request + u"&VALUE=2b").c_str(), &progress),
            EFI_SUCCESS);
  EXPECT_EQ(store.last_route, request + u"&VALUE=2b");

  const std::u16string elsewhere =
      Header(DevicePathBuilder().Pci(1, 0).Build()) + u"&OFFSET=0&WIDTH=1";
  EXPECT_EQ(routing_->extract_config(routing_, elsewhere.c_str(), &progress, &results),
            EFI_NOT_FOUND);
  // Both interfaces point into store and path_, so they are taken off the handle while those still
  // exist.
  BootServices()->uninstall_multiple_protocol_interfaces(
      owner, &kDevicePathProtocolGuid, path_.data(), &kHiiConfigAccessProtocolGuid, &store.access,
      nullptr);
  EXPECT_TRUE(LeakedPool().empty());
}

class WithoutRoutingTest : public FirmwareTest {
 protected:
  FakeFirmware::OPTIONS FirmwareOptions() const override {
    FakeFirmware::OPTIONS options;
    // The other options keep their defaults, so the database protocol has to be present without
    // routing.
    options.config_routing = false;
    return options;
  }
};

TEST_F(WithoutRoutingTest, ThePlatformCanLackRouting) {
  EXPECT_FALSE(firmware().HasProtocol(kHiiConfigRoutingProtocolGuid));
  EXPECT_TRUE(firmware().HasProtocol(kHiiDatabaseProtocolGuid));
}

}  // namespace
