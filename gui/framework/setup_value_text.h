// Setup values and their texts. The front end hands a widget a value as raw bytes with a value
// type; every control shows it, and reads typed text back, through these conversions. Integers
// convert in full 64 bits both ways; typed text gives an 8-byte number that the caller checks
// against its range and narrows, and no conversion reads past the size it is given.
#pragma once

#include <cstdint>
#include <optional>

#include "browser/lib/pool.h"
#include "gui/framework/value_buffer.h"
#include "uefi/base.h"

enum SetupValueType : uint32_t {
  kValueUnsigned8 = 101,
  kValueUnsigned16 = 102,
  kValueUnsigned32 = 103,
  kValueUnsigned64 = 104,
  kValueText = 105,    // labels, buttons, texts
  kValueOption = 106,  // the text of the chosen option
  kValueBoolean = 107,
  kValueDate = 108,  // EFI_TIME: year, month, day
  kValueTime = 109,  // EFI_TIME: hour, minute, second
  kValueSigned8 = 110,
  kValueSigned16 = 111,
  kValueSigned32 = 112,
  kValueSigned64 = 113,
  kValueEntryText = 114,    // string and password entries
  kValueDisplayText = 115,  // shown, never read back
  kValueShortTime = 116,    // EFI_TIME: hour, minute
};

// How integers are written and read.
enum IntegerTextMode : uint32_t {
  kIntegerDecimal = 0,
  kIntegerDecimalUnsigned = 16,  // decimal; CountValueDigits counts the value as unsigned
  kIntegerHex = 32,              // upper-case, no prefix, the 64-bit pattern
};

// Characters of the longest integer text (20 digits, or a sign and 19), and its terminator.
inline constexpr UINTN kIntegerTextCapacity = 21;

// A new text for the `size` bytes of `value`, or null for an unknown type or mode, a value too
// short for its type, or a failed allocation.
PoolPtr<CHAR16> SetupValueToText(const void* value, UINTN size, uint32_t type, uint32_t mode);
// The integer part of SetupValueToText.
PoolPtr<CHAR16> FormatIntegerValue(const void* value, UINTN size, uint32_t type, uint32_t mode);
// The time part: "HH:MM:SS" for kValueTime, "HH:MM" for kValueShortTime, else null.
PoolPtr<CHAR16> FormatTimeValue(const void* value, UINTN size, uint32_t type);
// Writes the decimal digits of `value`, with "-" before a negative one, and a terminator into
// `text`, which holds kIntegerTextCapacity characters.
void FormatDecimal(int64_t value, CHAR16* text);
void FormatUnsignedDecimal(uint64_t value, CHAR16* text);

// Parses `text` into `value`. Strings (105, 106, 114) give a copy of the text, integers an 8-byte
// value whatever their width: decimal text read as atol reads it (blanks, a sign, the digits up
// to the first other character; none read as 0), a negative number as its two's complement, and
// hexadecimal text as its 64-bit pattern. A number outside the type is not refused here: the
// caller checks the value against its range before it narrows it. Text that 64 bits cannot hold
// (beyond the signed range for a signed type, the unsigned one for an unsigned type), and
// hexadecimal text with another character, empty `value`. Types 107 to 109 leave `value` as it
// was; 115, 116 and unknown types empty it. Returns whether `value` now holds a result.
bool TextToSetupValue(const CHAR16* text, uint32_t type, uint32_t mode, CValueBuffer* value);

// Whether `type` is one of the integer types, and its width in bytes (0 for another type).
bool IsIntegerValueType(uint32_t type);
bool IsSignedValueType(uint32_t type);
UINTN IntegerValueWidth(uint32_t type);
// The integer in `value`, zero- or sign-extended by its type; none for another type or a value
// shorter than the type's width.
std::optional<int64_t> ReadSetupInteger(const void* value, UINTN size, uint32_t type);
// How many characters the integer shows: mode 0 the decimal text (with a minus sign), mode 16
// the decimal digits of the 64-bit pattern, mode 32 its hexadecimal digits. 0 has none.
int16_t CountValueDigits(const void* value, UINTN size, uint32_t mode, uint32_t type);
// Hexadecimal digits (either case) as an unsigned 64-bit number; an empty text is 0. None for
// any other character, or more than 64 bits.
std::optional<uint64_t> ParseHexText(const CHAR16* text);
