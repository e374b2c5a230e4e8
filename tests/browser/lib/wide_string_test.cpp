#include "browser/lib/wide_string.h"

#include <gtest/gtest.h>

#include <string>

#include "browser/lib/firmware_services.h"
#include "browser/lib/pool.h"
#include "tests/fake/firmware_test.h"

namespace {

class WideStringTest : public FirmwareTest {
 protected:
  void SetUp() override {
    FirmwareTest::SetUp();
    KeepFirmwareServices(firmware().DriverImage(), SystemTable());
  }
};

TEST_F(WideStringTest, ReadsNumbersInTheThreeBases) {
  const struct {
    const CHAR16* text;
    UINTN base;
    int64_t value;
  } kCases[] = {
      {u"-12", kSignedDecimalBase, -12},
      {u"34x", kSignedDecimalBase, 34},
      {u"1F", kHexadecimalBase, 31},
      {u"aBz", kHexadecimalBase, 0xAB},
      {u"12", 8, 0},
      {u"123a", kDecimalBase, 123},
      {u"1F", kDecimalBase, 1},
      {nullptr, kDecimalBase, 0},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(static_cast<int64_t>(StringToNumber(c.text, c.base)), c.value) << c.base;
  }
}

TEST_F(WideStringTest, FormatsTwoDigits) {
  CHAR16 buffer[kTwoDigitsCharacters];
  EXPECT_EQ(std::u16string(FormatTwoDigits(7, buffer)), u"07");
  EXPECT_EQ(std::u16string(FormatTwoDigits(12, buffer)), u"12");
  EXPECT_EQ(std::u16string(FormatTwoDigits(0, buffer)), u"00");
}

TEST_F(WideStringTest, ConvertsBetweenAsciiAndUtf16) {
  CHAR16* wide = AsciiToUnicodeDup("en-US\xE9");
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ(std::u16string(wide), u"en-US\u00E9");
  FreePoolBuffer(wide);

  char* narrow = UnicodeToAsciiDup(u"fr\u0141");  // only the low byte survives
  ASSERT_NE(narrow, nullptr);
  EXPECT_EQ(std::string(narrow), "fr\x41");
  FreePoolBuffer(narrow);

  char* copy = DuplicateAsciiString("chs");
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(std::string(copy), "chs");
  FreePoolBuffer(copy);
  EXPECT_EQ(DuplicateAsciiString(nullptr), nullptr);
}

}  // namespace
