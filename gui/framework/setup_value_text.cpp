#include "gui/framework/setup_value_text.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "browser/lib/wide_print.h"

namespace {

constexpr uint32_t kDecimalBase = 10;
constexpr uint32_t kHexBase = 16;
constexpr int kBitsPerHexDigit = 4;
constexpr int kBitsPerByte = 8;

// Where the fields of an EFI_TIME record lie.
constexpr UINTN kYearOffset = 0;
constexpr UINTN kMonthOffset = 2;
constexpr UINTN kDayOffset = 3;
constexpr UINTN kHourOffset = 4;
constexpr UINTN kMinuteOffset = 5;
constexpr UINTN kSecondOffset = 6;

constexpr UINTN kDateTextCapacity = 11;      // "MM/DD/YYYY"
constexpr UINTN kTimeTextCapacity = 9;       // "HH:MM:SS"
constexpr UINTN kShortTimeTextCapacity = 6;  // "HH:MM"
constexpr UINTN kBooleanTextCapacity = 2;

PoolPtr<CHAR16> NewText(UINTN capacity) {
  return AllocateZeroedPool<CHAR16>(capacity * sizeof(CHAR16));
}

// A terminated copy of the UTF-16 string in the `size` bytes of `value`.
PoolPtr<CHAR16> CopyText(const void* value, UINTN size) {
  const auto* text = static_cast<const CHAR16*>(value);
  const UINTN limit = size / sizeof(CHAR16);
  UINTN length = 0;
  while (length < limit && text[length] != 0) ++length;
  PoolPtr<CHAR16> copy = NewText(length + 1);
  if (copy != nullptr) std::memcpy(copy.get(), text, length * sizeof(CHAR16));
  return copy;
}

UINTN TextBytes(const CHAR16* text) {
  UINTN length = 0;
  while (text[length] != 0) ++length;
  return (length + 1) * sizeof(CHAR16);
}

// Reverses the `length` characters of `text` in place.
void Reverse(CHAR16* text, UINTN length) { std::reverse(text, text + length); }

bool IsBlank(CHAR16 c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

// A decimal number by the rules of atol (leading blanks, a sign, digits up to the first other
// character; no digits read as 0), as a magnitude and a sign. None when the magnitude passes
// 64 bits.
struct DECIMAL_TEXT {
  uint64_t magnitude;
  bool negative;
};
std::optional<DECIMAL_TEXT> ReadDecimalText(const CHAR16* text) {
  while (IsBlank(*text)) ++text;
  DECIMAL_TEXT result = {0, false};
  if (*text == u'-' || *text == u'+') result.negative = *text++ == u'-';
  for (; *text >= u'0' && *text <= u'9'; ++text) {
    const uint64_t digit = static_cast<uint64_t>(*text - u'0');
    if (result.magnitude > (std::numeric_limits<uint64_t>::max() - digit) / kDecimalBase) {
      return std::nullopt;
    }
    result.magnitude = result.magnitude * kDecimalBase + digit;
  }
  return result;
}

// The parsed number as an 8-byte value; narrowing it to the type's width is the caller's, which
// checks it against its range first. None for a number that 64 bits cannot hold: a wrapped value
// could pass that range check as a different number. An unsigned type takes the whole unsigned
// 64-bit range, a signed one the signed range; a negative number is its two's complement.
std::optional<uint64_t> FitDecimal(const DECIMAL_TEXT& number, uint32_t type) {
  if (number.negative) {
    // The magnitude of the least value is one more than the greatest.
    const uint64_t limit = static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) + 1;
    if (number.magnitude > limit) return std::nullopt;
    return ~number.magnitude + 1;  // two's complement, without a signed overflow
  }
  if (IsSignedValueType(type) &&
      number.magnitude > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
    return std::nullopt;
  }
  return number.magnitude;
}

int16_t CountDigits(uint64_t value, uint32_t base) {
  int16_t digits = 0;
  for (; value != 0; value /= base) ++digits;
  return digits;
}

PoolPtr<CHAR16> FormatDate(const uint8_t* value, UINTN size) {
  if (size < kDayOffset + 1) return nullptr;
  uint16_t year;
  std::memcpy(&year, value + kYearOffset, sizeof(year));
  PoolPtr<CHAR16> text = NewText(kDateTextCapacity);
  if (text != nullptr) {
    SPrintWide(text.get(), kDateTextCapacity, u"%02d/%02d/%04d", value[kMonthOffset],
               value[kDayOffset], year);
  }
  return text;
}

}  // namespace

bool IsIntegerValueType(uint32_t type) { return IntegerValueWidth(type) != 0; }

bool IsSignedValueType(uint32_t type) { return type >= kValueSigned8 && type <= kValueSigned64; }

UINTN IntegerValueWidth(uint32_t type) {
  switch (type) {
    case kValueUnsigned8:
    case kValueSigned8:
      return sizeof(uint8_t);
    case kValueUnsigned16:
    case kValueSigned16:
      return sizeof(uint16_t);
    case kValueUnsigned32:
    case kValueSigned32:
      return sizeof(uint32_t);
    case kValueUnsigned64:
    case kValueSigned64:
      return sizeof(uint64_t);
    default:
      return 0;
  }
}

std::optional<int64_t> ReadSetupInteger(const void* value, UINTN size, uint32_t type) {
  const UINTN width = IntegerValueWidth(type);
  if (width == 0 || value == nullptr || size < width) return std::nullopt;
  uint64_t pattern = 0;
  std::memcpy(&pattern, value, width);  // little-endian: the low bytes
  if (IsSignedValueType(type) && width < sizeof(uint64_t)) {
    const int shift = static_cast<int>((sizeof(uint64_t) - width) * kBitsPerByte);
    return static_cast<int64_t>(pattern << shift) >> shift;
  }
  return static_cast<int64_t>(pattern);
}

void FormatUnsignedDecimal(uint64_t value, CHAR16* text) {
  UINTN length = 0;
  do {
    text[length++] = static_cast<CHAR16>(u'0' + value % kDecimalBase);
    value /= kDecimalBase;
  } while (value != 0);
  text[length] = 0;
  Reverse(text, length);
}

void FormatDecimal(int64_t value, CHAR16* text) {
  // The magnitude in unsigned arithmetic: the least value has no positive counterpart.
  const bool negative = value < 0;
  uint64_t magnitude = static_cast<uint64_t>(value);
  if (negative) magnitude = ~magnitude + 1;
  UINTN length = 0;
  do {
    text[length++] = static_cast<CHAR16>(u'0' + magnitude % kDecimalBase);
    magnitude /= kDecimalBase;
  } while (magnitude != 0);
  if (negative) text[length++] = u'-';
  text[length] = 0;
  Reverse(text, length);
}

PoolPtr<CHAR16> FormatIntegerValue(const void* value, UINTN size, uint32_t type, uint32_t mode) {
  const std::optional<int64_t> number = ReadSetupInteger(value, size, type);
  if (!number) return nullptr;
  if (mode != kIntegerDecimal && mode != kIntegerDecimalUnsigned && mode != kIntegerHex) {
    return nullptr;
  }
  PoolPtr<CHAR16> text = NewText(kIntegerTextCapacity);
  if (text == nullptr) return nullptr;
  if (mode == kIntegerHex) {
    SPrintWide(text.get(), kIntegerTextCapacity, u"%lX", static_cast<uint64_t>(*number));
  } else if (IsSignedValueType(type)) {
    FormatDecimal(*number, text.get());
  } else {
    FormatUnsignedDecimal(static_cast<uint64_t>(*number), text.get());
  }
  return text;
}

PoolPtr<CHAR16> FormatTimeValue(const void* value, UINTN size, uint32_t type) {
  const auto* bytes = static_cast<const uint8_t*>(value);
  if (bytes == nullptr) return nullptr;
  if (type == kValueTime) {
    if (size < kSecondOffset + 1) return nullptr;
    PoolPtr<CHAR16> text = NewText(kTimeTextCapacity);
    if (text != nullptr) {
      SPrintWide(text.get(), kTimeTextCapacity, u"%02d:%02d:%02d", bytes[kHourOffset],
                 bytes[kMinuteOffset], bytes[kSecondOffset]);
    }
    return text;
  }
  if (type == kValueShortTime) {
    if (size < kMinuteOffset + 1) return nullptr;
    PoolPtr<CHAR16> text = NewText(kShortTimeTextCapacity);
    if (text != nullptr) {
      SPrintWide(text.get(), kShortTimeTextCapacity, u"%02d:%02d", bytes[kHourOffset],
                 bytes[kMinuteOffset]);
    }
    return text;
  }
  return nullptr;
}

PoolPtr<CHAR16> SetupValueToText(const void* value, UINTN size, uint32_t type, uint32_t mode) {
  if (value == nullptr) return nullptr;
  if (IsIntegerValueType(type)) return FormatIntegerValue(value, size, type, mode);
  const auto* bytes = static_cast<const uint8_t*>(value);
  switch (type) {
    case kValueText:
    case kValueOption:
    case kValueEntryText:
    case kValueDisplayText:
      return CopyText(value, size);
    case kValueBoolean: {
      if (size < 1) return nullptr;
      PoolPtr<CHAR16> text = NewText(kBooleanTextCapacity);
      if (text != nullptr) text.get()[0] = bytes[0] != 0 ? u'1' : u'0';
      return text;
    }
    case kValueDate:
      return FormatDate(bytes, size);
    case kValueTime:
    case kValueShortTime:
      return FormatTimeValue(value, size, type);
    default:
      return nullptr;
  }
}

std::optional<uint64_t> ParseHexText(const CHAR16* text) {
  if (text == nullptr) return std::nullopt;
  uint64_t value = 0;
  for (; *text != 0; ++text) {
    uint64_t digit;
    if (*text >= u'0' && *text <= u'9') {
      digit = static_cast<uint64_t>(*text - u'0');
    } else if (*text >= u'A' && *text <= u'F') {
      digit = static_cast<uint64_t>(*text - u'A') + kDecimalBase;
    } else if (*text >= u'a' && *text <= u'f') {
      digit = static_cast<uint64_t>(*text - u'a') + kDecimalBase;
    } else {
      return std::nullopt;
    }
    if ((value >> (64 - kBitsPerHexDigit)) != 0) return std::nullopt;  // a 17th digit
    value = (value << kBitsPerHexDigit) | digit;
  }
  return value;
}

bool TextToSetupValue(const CHAR16* text, uint32_t type, uint32_t mode, CValueBuffer* value) {
  if (value == nullptr) return false;
  if (type == kValueBoolean || type == kValueDate || type == kValueTime) return false;
  value->Clear();
  if (text == nullptr) return false;
  if (type == kValueText || type == kValueOption || type == kValueEntryText) {
    return value->Assign(text, TextBytes(text)) && !value->IsEmpty();
  }
  if (!IsIntegerValueType(type)) return false;
  std::optional<uint64_t> number;
  if (mode == kIntegerHex) {
    number = ParseHexText(text);
  } else if (mode == kIntegerDecimal || mode == kIntegerDecimalUnsigned) {
    if (std::optional<DECIMAL_TEXT> decimal = ReadDecimalText(text)) {
      number = FitDecimal(*decimal, type);
    }
  }
  if (!number) return false;
  return value->Assign(&*number, sizeof(*number)) && !value->IsEmpty();
}

int16_t CountValueDigits(const void* value, UINTN size, uint32_t mode, uint32_t type) {
  const std::optional<int64_t> number = ReadSetupInteger(value, size, type);
  if (!number || *number == 0) return 0;
  const auto pattern = static_cast<uint64_t>(*number);
  switch (mode) {
    case kIntegerDecimal:
      if (IsSignedValueType(type) && *number < 0) {
        return static_cast<int16_t>(CountDigits(~pattern + 1, kDecimalBase) + 1);
      }
      return CountDigits(pattern, kDecimalBase);
    case kIntegerDecimalUnsigned:
      return CountDigits(pattern, kDecimalBase);
    case kIntegerHex:
      return CountDigits(pattern, kHexBase);
    default:
      return 0;
  }
}
