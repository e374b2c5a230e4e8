#include "browser/lib/config_hex.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ConfigHex, DigitsBecomeBytesWithAnOddLastDigitAlone) {
  uint8_t bytes[2] = {};
  EXPECT_TRUE(ConfigHexToBytes(u"abc", 3, bytes));
  EXPECT_EQ(bytes[0], 0xAB);
  EXPECT_EQ(bytes[1], 0x0C);
  EXPECT_TRUE(ConfigHexToBytes(u"F0", 2, bytes));
  EXPECT_EQ(bytes[0], 0xF0);
}

TEST(ConfigHex, ShortOrNonHexTextIsRefused) {
  uint8_t guid[16] = {};
  // A "GUID=" element that ends before its 32 digits.
  EXPECT_FALSE(ConfigHexToBytes(u"0123456789abcdef&NAME=", 32, guid));
  EXPECT_FALSE(HasHexDigits(u"12g4", 4));
  EXPECT_TRUE(HasHexDigits(u"12aF&", 4));
  EXPECT_EQ(CountHexDigits(u"00ff&WIDTH"), 4u);
}

TEST(ConfigHex, NamesStopAtANonDigitGroupOrTheCapacity) {
  CHAR16 name[8];
  UINTN capacity = std::size(name);
  ConfigHexToName(u"0053006500740075007000&PATH", &capacity, name);
  EXPECT_EQ(std::u16string(name), u"Setup");
  EXPECT_EQ(capacity, 5u);

  capacity = 3;
  ConfigHexToName(u"0053006500740075", &capacity, name);
  EXPECT_EQ(std::u16string(name), u"Se");
  EXPECT_EQ(capacity, 2u);
}

}  // namespace
