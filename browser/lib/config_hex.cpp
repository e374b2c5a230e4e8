#include "browser/lib/config_hex.h"

namespace {

constexpr int kNotADigit = -1;
constexpr UINTN kDigitsPerCharacter = 4;
constexpr unsigned kBitsPerDigit = 4;

int DigitValue(CHAR16 c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return kNotADigit;
}

}  // namespace

bool HasHexDigits(const CHAR16* text, UINTN count) {
  if (text == nullptr) return count == 0;
  for (UINTN i = 0; i < count; ++i) {
    if (DigitValue(text[i]) == kNotADigit) return false;
  }
  return true;
}

UINTN CountHexDigits(const CHAR16* text) {
  UINTN count = 0;
  while (text != nullptr && DigitValue(text[count]) != kNotADigit) ++count;
  return count;
}

bool ConfigHexToBytes(const CHAR16* text, UINTN digits, uint8_t* output) {
  if (!HasHexDigits(text, digits)) return false;
  for (UINTN i = 0; i < digits; i += 2) {
    const int high = DigitValue(text[i]);
    if (i + 1 == digits) {
      output[i / 2] = static_cast<uint8_t>(high);
    } else {
      output[i / 2] = static_cast<uint8_t>((high << kBitsPerDigit) | DigitValue(text[i + 1]));
    }
  }
  return true;
}

void ConfigHexToName(const CHAR16* text, UINTN* capacity, CHAR16* output) {
  if (capacity == nullptr || *capacity == 0 || output == nullptr) return;
  UINTN made = 0;
  while (made + 1 < *capacity &&
         HasHexDigits(text + made * kDigitsPerCharacter, kDigitsPerCharacter)) {
    CHAR16 character = 0;
    for (UINTN i = 0; i < kDigitsPerCharacter; ++i) {
      character = static_cast<CHAR16>((character << kBitsPerDigit) |
                                      DigitValue(text[made * kDigitsPerCharacter + i]));
    }
    output[made++] = character;
  }
  output[made] = 0;
  *capacity = made;
}
