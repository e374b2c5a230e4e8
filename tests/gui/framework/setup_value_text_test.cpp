// Setup values shown as text and typed text read back, by value type.
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "gui/framework/setup_value_text.h"
#include "tests/gui/gui_scenario.h"

namespace {

// The texts are pool buffers of the firmware.
class SetupValueText : public GuiScenario {};

// Turns a null result into the marker "(none)", so a refused conversion stays distinct from a
// successful empty string, as kValueOption gives.
std::u16string Text(const PoolPtr<CHAR16>& text) {
  return text != nullptr ? std::u16string(text.get()) : u"(none)";
}

// Copies the object bytes in the machine's own order. The vector's length later serves as the
// value's size, so Bytes<uint16_t>(7) paired with a 32-bit type is a two-byte value that is too
// short.
template <typename T>
std::vector<uint8_t> Bytes(T value) {
  std::vector<uint8_t> bytes(sizeof(T));
  std::memcpy(bytes.data(), &value, sizeof(T));
  return bytes;
}

// The text "(none)" stands for an expected null pointer, by way of Text().
struct SHOWN_CASE {
  uint32_t type;
  std::vector<uint8_t> value;
  uint32_t mode;
  std::u16string text;
};

TEST_F(SetupValueText, ShowsEveryTypeWithinItsSize) {
  // 9 March 2017, 07:05:00, in the layout of EFI_TIME.
  const std::vector<uint8_t> when = {0xE1, 0x07, 3, 9, 7, 5, 0, 0};
  // Signedness comes from the type as well as the mode: 1 << 63 in plain decimal stays positive
  // for the unsigned type. Signed values are widened to 64 bits before hex, so an 8-bit -1 shows
  // sixteen F digits, not two. The same six bytes fail as a full time but pass as a short time,
  // which needs no more than the hour and minute at offsets 4 and 5.
  const SHOWN_CASE cases[] = {
      {kValueUnsigned8, Bytes<uint8_t>(255), kIntegerDecimal, u"255"},
      {kValueUnsigned8, Bytes<uint8_t>(255), kIntegerHex, u"FF"},
      {kValueUnsigned16, Bytes<uint16_t>(0), kIntegerDecimal, u"0"},
      {kValueUnsigned32, Bytes<uint32_t>(4000000000u), kIntegerDecimalUnsigned, u"4000000000"},
      {kValueUnsigned64, Bytes<uint64_t>(~uint64_t{0}), kIntegerDecimalUnsigned,
       u"18446744073709551615"},
      {kValueUnsigned64, Bytes<uint64_t>(uint64_t{1} << 63), kIntegerDecimal,
       u"9223372036854775808"},
      {kValueSigned8, Bytes<int8_t>(-1), kIntegerDecimal, u"-1"},
      {kValueSigned8, Bytes<int8_t>(-1), kIntegerHex, u"FFFFFFFFFFFFFFFF"},
      {kValueSigned16, Bytes<int16_t>(-32768), kIntegerDecimal, u"-32768"},
      {kValueSigned32, Bytes<int32_t>(123456), kIntegerDecimal, u"123456"},
      {kValueSigned64, Bytes<int64_t>(std::numeric_limits<int64_t>::min()), kIntegerDecimal,
       u"-9223372036854775808"},
      {kValueUnsigned8, Bytes<uint8_t>(7), 8, u"(none)"},                  // an unknown mode
      {kValueUnsigned32, Bytes<uint16_t>(7), kIntegerDecimal, u"(none)"},  // too short
      {kValueBoolean, {2}, kIntegerDecimal, u"1"},
      {kValueBoolean, {0}, kIntegerDecimal, u"0"},
      {kValueDate, when, kIntegerDecimal, u"03/09/2017"},
      {kValueDate, {0xE1, 0x07, 3}, kIntegerDecimal, u"(none)"},
      {kValueTime, when, kIntegerDecimal, u"07:05:00"},
      {kValueTime, {0, 0, 0, 0, 7, 5}, kIntegerDecimal, u"(none)"},
      {kValueShortTime, {0, 0, 0, 0, 7, 5}, kIntegerDecimal, u"07:05"},
      // A string stops at its terminator or at the end of its bytes, whichever comes first.
      {kValueText, {'O', 0, 'k', 0, 0, 0, 'x', 0}, kIntegerDecimal, u"Ok"},
      {kValueEntryText, {'a', 0, 'b', 0, 'c', 0}, kIntegerDecimal, u"abc"},
      {kValueOption, {}, kIntegerDecimal, u""},
      {117, {1}, kIntegerDecimal, u"(none)"},
  };
  for (const SHOWN_CASE& c : cases) {
    // data() of an empty vector may be null. Pointing at a real byte with size 0 makes the
    // kValueOption row test a zero size and not a null pointer.
    const uint8_t empty = 0;
    const void* value = c.value.empty() ? &empty : c.value.data();
    EXPECT_EQ(Text(SetupValueToText(value, c.value.size(), c.type, c.mode)), c.text)
        << "type " << c.type << ", mode " << c.mode;
  }
}

// No value means that the conversion must return false and leave the buffer empty; an expected 0
// is a successful read.
struct READ_CASE {
  uint32_t type;
  uint32_t mode;
  std::u16string text;
  std::optional<uint64_t> value;  // the 8 bytes of the result; none for no value
};

// Typed numbers come back as 8 bytes whatever the type; the caller checks and narrows them.
TEST_F(SetupValueText, ReadsTypedNumbersIntoEightBytes) {
  // Decimal reading stops at the first character that is no digit, so "12ab" gives 12 and "abc"
  // gives 0, while "xyz" in hex is refused and empty hex text gives 0. Overflow is judged against
  // 64 bits and not the type's width: 256 passes for an 8-bit type, 2^64 does not. Hex is not
  // sign-extended: "FF" for a signed byte is 255, and -1 takes all sixteen digits.
  const READ_CASE cases[] = {
      {kValueUnsigned8, kIntegerDecimal, u"12ab", 12},
      {kValueUnsigned8, kIntegerHex, u"ff", 255},
      {kValueUnsigned8, kIntegerDecimal, u"256", 256},
      {kValueUnsigned8, kIntegerDecimal, u"-1", ~uint64_t{0}},
      {kValueUnsigned8, kIntegerHex, u"1FF", 0x1FF},
      {kValueUnsigned16, kIntegerHex, u"12ab", 0x12AB},
      {kValueUnsigned16, kIntegerHex, u"xyz", std::nullopt},
      {kValueUnsigned32, kIntegerDecimal, u"  +42", 42},
      {kValueUnsigned32, kIntegerDecimal, u"abc", 0},
      {kValueUnsigned64, kIntegerDecimalUnsigned, u"18446744073709551615", ~uint64_t{0}},
      {kValueUnsigned64, kIntegerDecimal, u"18446744073709551616", std::nullopt},
      {kValueUnsigned64, kIntegerHex, u"FFFFFFFFFFFFFFFF", ~uint64_t{0}},
      {kValueUnsigned64, kIntegerHex, u"10000000000000000", std::nullopt},
      {kValueUnsigned64, kIntegerHex, u"", 0},
      {kValueSigned8, kIntegerDecimal, u"-128", static_cast<uint64_t>(-128)},
      {kValueSigned8, kIntegerDecimal, u"128", 128},
      {kValueSigned8, kIntegerDecimal, u"-129", static_cast<uint64_t>(-129)},
      {kValueSigned8, kIntegerHex, u"FF", 0xFF},
      {kValueSigned8, kIntegerHex, u"FFFFFFFFFFFFFFFF", ~uint64_t{0}},
      {kValueSigned64, kIntegerDecimal, u"-9223372036854775808", uint64_t{1} << 63},
      {kValueSigned64, kIntegerDecimal, u"-9223372036854775809", std::nullopt},
      {kValueSigned64, kIntegerDecimal, u"9223372036854775808", std::nullopt},
      {kValueUnsigned8, 8, u"1", std::nullopt},
      {kValueDisplayText, kIntegerDecimal, u"1", std::nullopt},
      {kValueShortTime, kIntegerDecimal, u"07:05", std::nullopt},
  };
  for (const READ_CASE& c : cases) {
    CValueBuffer value;
    const bool made = TextToSetupValue(c.text.c_str(), c.type, c.mode, &value);
    SCOPED_TRACE("type " + std::to_string(c.type) + ", mode " + std::to_string(c.mode));
    // Stops the test on a mismatch, so past the check on made below, c.value is known to hold a
    // number and can be dereferenced.
    ASSERT_EQ(made, c.value.has_value());
    if (!made) {
      EXPECT_TRUE(value.IsEmpty());
      continue;
    }
    // Must come before the memcpy, which reads eight bytes whatever the buffer holds.
    ASSERT_EQ(value.Size(), sizeof(uint64_t));
    uint64_t read;
    std::memcpy(&read, value.Data(), sizeof(read));
    EXPECT_EQ(read, *c.value);
  }
}

TEST_F(SetupValueText, EveryIntegerTypeSurvivesTheRoundTripAtItsEdges) {
  const uint32_t unsigned_types[] = {kValueUnsigned8, kValueUnsigned16, kValueUnsigned32,
                                     kValueUnsigned64};
  const uint32_t signed_types[] = {kValueSigned8, kValueSigned16, kValueSigned32, kValueSigned64};
  // The number is a 64-bit pattern: the largest unsigned 64-bit value is stored as -1.
  std::vector<std::pair<uint32_t, int64_t>> values;
  for (uint32_t type : unsigned_types) {
    const UINTN bits = IntegerValueWidth(type) * 8;
    // Shifting a 64-bit one by 64 is undefined, so the full width has its own branch. For 8 bits
    // the other branch gives 256 - 1 = 255.
    const uint64_t max = bits == 64 ? ~uint64_t{0} : (uint64_t{1} << bits) - 1;
    values.push_back({type, 0});
    values.push_back({type, static_cast<int64_t>(max)});
  }
  for (uint32_t type : signed_types) {
    const UINTN bits = IntegerValueWidth(type) * 8;
    const int64_t max =
        bits == 64 ? std::numeric_limits<int64_t>::max() : (int64_t{1} << (bits - 1)) - 1;
    // Builds the minimum from the maximum without overflow: for 8 bits -127 - 1 = -128, and for 64
    // bits the lowest int64_t.
    values.push_back({type, -max - 1});
    values.push_back({type, max});
    values.push_back({type, -1});
  }
  for (const auto& [type, number] : values) {
    for (uint32_t mode : {kIntegerDecimal, kIntegerDecimalUnsigned, kIntegerHex}) {
      // Passes all eight bytes even for narrow types, so a size larger than the type must be
      // accepted. The type's own bytes come first in little-endian order: -128 as a signed byte is
      // read from 0x80.
      const PoolPtr<CHAR16> text = SetupValueToText(&number, sizeof(number), type, mode);
      ASSERT_NE(text, nullptr);
      CValueBuffer back;
      ASSERT_TRUE(TextToSetupValue(text.get(), type, mode, &back))
          << "type " << type << " mode " << mode << " text " << Text(text).size();
      // Reading back as signed 64-bit compares whole patterns, so -1 matches whether its text was
      // "-1", sixteen F digits or 18446744073709551615.
      EXPECT_EQ(ReadSetupInteger(back.Data(), back.Size(), kValueSigned64), number)
          << "type " << type << " mode " << mode;
    }
  }
}

TEST_F(SetupValueText, LeavesDatesTimesAndBooleansThatCannotBeTyped) {
  for (uint32_t type : {kValueBoolean, kValueDate, kValueTime}) {
    CValueBuffer value;
    // A recognisable byte put in beforehand shows that a refused conversion neither clears nor
    // overwrites the caller's buffer.
    const uint8_t kept = 9;
    value.Assign(&kept, sizeof(kept));
    EXPECT_FALSE(TextToSetupValue(u"1", type, kIntegerDecimal, &value));
    ASSERT_EQ(value.Size(), 1u);
    EXPECT_EQ(value.Data()[0], kept);
  }
  // Text types do accept typed input. The string is built from a bare pointer, so the stored bytes
  // must include the terminator.
  CValueBuffer text;
  ASSERT_TRUE(TextToSetupValue(u"Ok", kValueText, kIntegerDecimal, &text));
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(text.Data())), u"Ok");
}

// The sign counts as a character, so -5 needs 2. Hex and unsigned decimal count the value widened
// to 64 bits, giving 16 and 20. Zero yields 0 although it is shown as "0", and a value too short
// for its type also yields 0, so the result alone does not tell these two apart.
TEST_F(SetupValueText, CountsTheCharactersAFieldNeeds) {
  const int8_t minus_five = -5;
  const uint8_t zero = 0;
  const uint16_t hex = 0x1FF;
  const uint64_t top = ~uint64_t{0};
  EXPECT_EQ(CountValueDigits(&minus_five, 1, kIntegerDecimal, kValueSigned8), 2);
  EXPECT_EQ(CountValueDigits(&minus_five, 1, kIntegerHex, kValueSigned8), 16);
  EXPECT_EQ(CountValueDigits(&minus_five, 1, kIntegerDecimalUnsigned, kValueSigned8), 20);
  for (uint32_t mode : {kIntegerDecimal, kIntegerDecimalUnsigned, kIntegerHex}) {
    EXPECT_EQ(CountValueDigits(&zero, 1, mode, kValueUnsigned8), 0);
  }
  EXPECT_EQ(CountValueDigits(&hex, 2, kIntegerHex, kValueUnsigned16), 3);
  EXPECT_EQ(CountValueDigits(&top, 8, kIntegerDecimal, kValueUnsigned64), 20);
  EXPECT_EQ(CountValueDigits(&top, 4, kIntegerDecimal, kValueUnsigned64), 0);  // too short
}

}  // namespace
