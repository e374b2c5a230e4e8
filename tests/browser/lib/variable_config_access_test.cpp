#include "browser/lib/variable_config_access.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/lib/firmware_services.h"
#include "browser/lib/pool.h"
#include "tests/fake/firmware_test.h"
#include "tests/fake/variables.h"
#include "uefi/device_path.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr EFI_GUID kDemoGuid = {
    0x1C0A5E3B, 0x9D2E, 0x4F7A, {0x8B, 0x61, 0x42, 0x0D, 0x9E, 0x7C, 0x33, 0x15}};
constexpr char16_t kDemoName[] = u"Demo";
constexpr uint32_t kDemoAttributes = 0x7;
const Bytes kDevicePath = {0x01, 0x01, 0x06, 0x00, 0x00, 0x02, 0x7F, 0xFF, 0x04, 0x00};

std::u16string Hex(const uint8_t* bytes, size_t count) {
  static constexpr char16_t kDigits[] = u"0123456789abcdef";
  std::u16string text;
  for (size_t i = 0; i < count; ++i) {
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 0xF];
  }
  return text;
}

std::u16string NameHex(const std::u16string& name) {
  static constexpr char16_t kDigits[] = u"0123456789abcdef";
  std::u16string text;
  for (const char16_t c : name) {
    for (int shift = 12; shift >= 0; shift -= 4) text += kDigits[(c >> shift) & 0xF];
  }
  return text;
}

class VariableConfigAccessTest : public FirmwareTest {
 protected:
  void SetUp() override {
    FirmwareTest::SetUp();
    KeepFirmwareServices(firmware().DriverImage(), SystemTable());
    firmware().protocols().InstallPlatformProtocol(nullptr, kDevicePathProtocolGuid,
                                                   const_cast<uint8_t*>(kDevicePath.data()));
    firmware().variables().Put(kDemoName, kDemoGuid, kDemoAttributes, {1, 2, 3, 4});
  }

  static std::u16string Header(const std::u16string& name = kDemoName) {
    return u"GUID=" + Hex(reinterpret_cast<const uint8_t*>(&kDemoGuid), sizeof(kDemoGuid)) +
           u"&NAME=" + NameHex(name) + u"&PATH=" + Hex(kDevicePath.data(), kDevicePath.size());
  }

  Bytes Stored() {
    const auto* variable = firmware().variables().Find(kDemoName, kDemoGuid);
    return variable != nullptr ? variable->data : Bytes{};
  }

  EFI_STATUS Route(const std::u16string& configuration, const CHAR16** progress = nullptr) {
    CHAR16* at = nullptr;
    const EFI_STATUS status =
        gVariableConfigAccess.route_config(&gVariableConfigAccess, configuration.c_str(), &at);
    if (progress != nullptr) *progress = at;
    return status;
  }

  EFI_STATUS Extract(const std::u16string& request, std::u16string* results,
                     const CHAR16** progress) {
    CHAR16* at = nullptr;
    CHAR16* text = nullptr;
    const EFI_STATUS status =
        gVariableConfigAccess.extract_config(&gVariableConfigAccess, request.c_str(), &at, &text);
    *progress = at;
    if (text != nullptr) *results = text;
    FreePoolBuffer(text);
    return status;
  }
};

TEST_F(VariableConfigAccessTest, RouteWritesTheBlockIntoTheVariable) {
  ASSERT_EQ(Route(Header() + u"&OFFSET=2&WIDTH=1&VALUE=aa"), EFI_SUCCESS);
  EXPECT_EQ(Stored(), (Bytes{1, 2, 0xAA, 4}));
  EXPECT_EQ(firmware().variables().Find(kDemoName, kDemoGuid)->attributes, kDemoAttributes);
}

TEST_F(VariableConfigAccessTest, RouteGrowsTheBlockKeepingItsBytes) {
  ASSERT_EQ(Route(Header() + u"&OFFSET=6&WIDTH=2&VALUE=bbcc"), EFI_SUCCESS);
  EXPECT_EQ(Stored(), (Bytes{1, 2, 3, 4, 0, 0, 0xCC, 0xBB}));
}

TEST_F(VariableConfigAccessTest, RouteReturnsTheStatusOfTheWrite) {
  firmware().variables().FailNthWrite(1, EFI_WRITE_PROTECTED);
  EXPECT_EQ(Route(Header() + u"&OFFSET=0&WIDTH=1&VALUE=09"), EFI_WRITE_PROTECTED);
  EXPECT_EQ(Stored(), (Bytes{1, 2, 3, 4}));
}

TEST_F(VariableConfigAccessTest, RouteRefusesAGuidShortOfItsDigits) {
  const std::u16string broken = u"GUID=0123456789&NAME=0044&PATH=" +
                                Hex(kDevicePath.data(), kDevicePath.size()) +
                                u"&OFFSET=0&WIDTH=1&VALUE=09";
  const CHAR16* progress = nullptr;
  EXPECT_EQ(Route(broken, &progress), EFI_INVALID_PARAMETER);
  EXPECT_EQ(progress, broken.c_str() + 5) << "progress points at the digits that fall short";
  EXPECT_EQ(Route(u"GUID=00&PATH=0102"), EFI_NOT_FOUND) << "the path must name a device";
  EXPECT_EQ(Stored(), (Bytes{1, 2, 3, 4}));
}

TEST_F(VariableConfigAccessTest, ExtractReadsTheWholeVariableWithoutOffsets) {
  const std::u16string request = Header();
  std::u16string results;
  const CHAR16* progress = nullptr;
  ASSERT_EQ(Extract(request, &results, &progress), EFI_SUCCESS);
  EXPECT_NE(results.find(u"&OFFSET=0&WIDTH=4&VALUE="), std::u16string::npos)
      << std::string(results.begin(), results.end());
  EXPECT_EQ(*progress, 0) << "progress stands at the end of the request";
}

TEST_F(VariableConfigAccessTest, ExtractRefusesOtherElementsAndMissingVariables) {
  std::u16string results;
  const CHAR16* progress = nullptr;
  const std::u16string odd = Header() + u"&COLOUR=1";
  EXPECT_EQ(Extract(odd, &results, &progress), EFI_INVALID_PARAMETER);
  EXPECT_EQ(std::u16string(progress), u"COLOUR=1");

  const std::u16string missing = Header(u"Nothing");
  EXPECT_EQ(Extract(missing, &results, &progress), EFI_NOT_FOUND);
}

}  // namespace
