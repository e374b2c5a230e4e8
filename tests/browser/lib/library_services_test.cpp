#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/lib/config_strings.h"
#include "browser/lib/firmware_services.h"
#include "browser/lib/pool.h"
#include "browser/lib/variables.h"
#include "browser/lib/wide_string.h"
#include "tests/fake/firmware_test.h"
#include "tests/fake/variables.h"

namespace {

constexpr EFI_GUID kVendorGuid = {
    0x3F2A7C10, 0x5B4D, 0x4E21, {0x9C, 0x0E, 0x6A, 0x71, 0x2D, 0x8B, 0x40, 0x53}};

class LibraryServicesTest : public FirmwareTest {
 protected:
  void SetUp() override {
    FirmwareTest::SetUp();
    KeepFirmwareServices(firmware().DriverImage(), SystemTable());
  }
};

TEST_F(LibraryServicesTest, StrippingValuesTurnsAResultIntoARequest) {
  std::u16string config =
      u"GUID=00&NAME=0041&PATH=00&OFFSET=0&WIDTH=1&VALUE=07&OFFSET=4&WIDTH=2&VALUE=0102";
  const UINTN size = (config.size() + 1) * sizeof(CHAR16);
  ASSERT_EQ(StripConfigValues(config.data(), size), EFI_SUCCESS);
  EXPECT_EQ(std::u16string(config.c_str()),
            u"GUID=00&NAME=0041&PATH=00&OFFSET=0&WIDTH=1&OFFSET=4&WIDTH=2");
  EXPECT_EQ(ConfigBlockExtent(config.c_str()), 6u);
  EXPECT_TRUE(LeakedPool().empty());
}

TEST_F(LibraryServicesTest, AVariableReadGrowsTheCallersBuffer) {
  firmware().variables().Put(u"Counter", kVendorGuid, 0x7, {1, 2, 3, 4, 5, 6});
  void* buffer = AllocatePoolBuffer(2);
  UINTN size = 2;
  uint32_t attributes = 0;
  ASSERT_EQ(GetVariableWithRealloc(u"Counter", &kVendorGuid, &attributes, &size, &buffer),
            EFI_SUCCESS);
  EXPECT_EQ(size, 6u);
  EXPECT_EQ(attributes, 0x7u);
  EXPECT_EQ(static_cast<uint8_t*>(buffer)[5], 6);
  FreePoolBuffer(buffer);

  UINTN text_size = 0;
  auto* text =
      static_cast<uint8_t*>(ReadNvramVariable(u"Counter", &kVendorGuid, nullptr, &text_size));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text_size, 6u);
  EXPECT_EQ(text[6], 0) << "one byte more, zeroed, ends a text";
  FreePoolBuffer(text);
  EXPECT_EQ(ReadNvramVariable(u"Absent", &kVendorGuid, nullptr, &text_size), nullptr);
  EXPECT_TRUE(LeakedPool().empty());
}

TEST_F(LibraryServicesTest, ReallocationKeepsTheBytesAndZeroesTheRest) {
  auto* old = static_cast<uint8_t*>(AllocatePoolBuffer(2));
  old[0] = 0xAB;
  old[1] = 0xCD;
  auto* grown = static_cast<uint8_t*>(ReallocPool(old, 2, 4));
  ASSERT_NE(grown, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(grown, grown + 4), (std::vector<uint8_t>{0xAB, 0xCD, 0, 0}));
  FreeAndNull(&grown);
  EXPECT_EQ(grown, nullptr);
  EXPECT_TRUE(LeakedPool().empty());
}

TEST(LibraryHelpers, CompareMemoryTakesBytesAsSigned) {
  const uint8_t high[] = {0x80};
  const uint8_t low[] = {0x01};
  EXPECT_LT(CompareMemory(high, low, 1), 0);
  EXPECT_EQ(CompareMemory(high, high, 1), 0);
}

TEST(LibraryHelpers, StringsAppendWithinTheirCapacity) {
  CHAR16 buffer[8] = u"Boot";
  EXPECT_TRUE(AppendString(buffer, std::size(buffer), u"01"));
  EXPECT_FALSE(AppendString(buffer, std::size(buffer), u"2345"));
  EXPECT_EQ(std::u16string(buffer), u"Boot012");
  const CHAR16* text = u"PATH=00&OFFSET";
  EXPECT_EQ(FindSubstring(text, u"&OFF"), text + 7);
  EXPECT_EQ(FindSubstring(text, u""), text);
  EXPECT_EQ(FindSubstring(text, u"&WIDTH"), nullptr);
  EXPECT_EQ(CompareStringN(u"Boot0001", u"Boot0002", 7), 0);
  EXPECT_LT(CompareStringN(u"Boot0001", u"Boot0002", 8), 0);
}

}  // namespace
