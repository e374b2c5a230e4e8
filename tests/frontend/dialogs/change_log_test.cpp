// The list of changes and the log a save stores of it: a change line as the summary shows it, the
// numbers in it, and the stored log read back from bytes that the operating system may have
// written.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/change_list.h"

namespace {

using testing::ElementsAre;

TEST(ChangeLine, ShowsPromptWithoutOuterBlanksAndBothValues) {
  EXPECT_EQ(FormatChangeLine(u"  Fast Boot  ", u"Enabled", u"Disabled"),
            u"Fast Boot [Enabled]->[Disabled]");
}

TEST(ChangeLine, IsCutAtItsLimit) {
  const std::u16string prompt(120, u'p');
  const std::u16string line = FormatChangeLine(prompt, u"a", u"b");
  EXPECT_EQ(line.size(), kChangeLineMaxChars);
  EXPECT_EQ(line, prompt.substr(0, kChangeLineMaxChars));
}

TEST(ChangeLine, NumbersAreTheTrueUnsignedValueInTheirBase) {
  struct CASE {
    bool hexadecimal;
    uint64_t value;
    const char16_t* text;
  } cases[] = {
      {false, 0, u"0"},
      {false, 4000000000u, u"4000000000"},
      {false, UINT64_MAX, u"18446744073709551615"},
      {true, 0x1F, u"1f"},
      {true, 0xFFFFFFFFFFFFFFFFu, u"ffffffffffffffff"},
  };
  for (const CASE& c : cases) EXPECT_EQ(FormatNumericValue(c.hexadecimal, c.value), c.text);
}

TEST(EventLog, TimeStampHasAFourDigitYear) {
  EFI_TIME time = {};
  time.year = 2024;
  time.month = 2;
  time.day = 9;
  time.hour = 7;
  time.minute = 5;
  time.second = 3;
  EXPECT_EQ(FormatLogTimeStamp(time), u"[2024/02/09 07:05:03]");
  EXPECT_EQ(FormatLogTimeStamp(time).size(), 21u);
}

std::vector<uint8_t> Bytes(std::u16string_view text) {
  std::vector<uint8_t> bytes;
  for (char16_t c : text) {
    bytes.push_back(static_cast<uint8_t>(c));
    bytes.push_back(static_cast<uint8_t>(c >> 8));
  }
  return bytes;
}

TEST(EventLog, StoredStringsComeBackInOrder) {
  const std::vector<std::u16string> log = {u"[2024/02/09 07:05:03]", u"X [Off]->[On]", u""};
  const std::vector<uint8_t> bytes = EncodeEventLog(log);
  EXPECT_EQ(bytes.size(), (21 + 1 + 13 + 1 + 1) * 2u);
  EXPECT_EQ(DecodeEventLog(bytes), log);
}

TEST(EventLog, ReadingStaysInsideTheData) {
  // A last string without terminator, and an odd last byte, as a writer outside may leave.
  std::vector<uint8_t> bytes = Bytes(std::u16string(u"one\0two", 7));
  bytes.push_back(0x41);
  EXPECT_THAT(DecodeEventLog(bytes), ElementsAre(u"one", u"two"));
  EXPECT_TRUE(DecodeEventLog({}).empty());
  EXPECT_TRUE(DecodeEventLog(std::vector<uint8_t>{0x41}).empty());
}

}  // namespace
