#include "browser/lib/wide_string.h"

#include <cstring>

#include "browser/lib/pool.h"
#include "browser/lib/wide_print.h"

UINTN WideLength(const CHAR16* text) {
  UINTN length = 0;
  while (text != nullptr && text[length] != 0) ++length;
  return length;
}

UINTN AsciiLength(const char* text) {
  UINTN length = 0;
  while (text != nullptr && text[length] != 0) ++length;
  return length;
}

CHAR16* DuplicateString(const CHAR16* text) {
  if (text == nullptr) return nullptr;
  const UINTN size = (WideLength(text) + 1) * sizeof(CHAR16);
  auto* copy = static_cast<CHAR16*>(AllocatePoolBuffer(size));
  if (copy != nullptr) std::memcpy(copy, text, size);
  return copy;
}

bool AppendString(CHAR16* buffer, UINTN capacity, const CHAR16* tail) {
  if (buffer == nullptr || capacity == 0) return tail == nullptr || *tail == 0;
  UINTN at = WideLength(buffer);
  if (at >= capacity) return false;
  for (; tail != nullptr && *tail != 0; ++tail) {
    if (at + 1 >= capacity) {
      buffer[at] = 0;
      return false;
    }
    buffer[at++] = *tail;
  }
  buffer[at] = 0;
  return true;
}

int CompareStringN(const CHAR16* first, const CHAR16* second, UINTN count) {
  for (UINTN i = 0; i < count; ++i) {
    if (first[i] != second[i]) return static_cast<int>(first[i]) - static_cast<int>(second[i]);
    if (first[i] == 0) break;
  }
  return 0;
}

const CHAR16* FindSubstring(const CHAR16* text, const CHAR16* needle) {
  if (text == nullptr || needle == nullptr) return nullptr;
  const UINTN needle_length = WideLength(needle);
  for (const CHAR16* at = text;; ++at) {
    if (CompareStringN(at, needle, needle_length) == 0) return at;
    if (*at == 0) return nullptr;
  }
}

void WipeAndFreeString(CHAR16** text) {
  if (text == nullptr || *text == nullptr) return;
  volatile CHAR16* characters = *text;
  for (UINTN i = 0; characters[i] != 0; ++i) characters[i] = 0;
  FreeAndNull(text);
}

char* DuplicateAsciiString(const char* text) {
  if (text == nullptr) return nullptr;
  const UINTN size = AsciiLength(text) + 1;
  auto* copy = static_cast<char*>(AllocatePoolBuffer(size));
  if (copy != nullptr) std::memcpy(copy, text, size);
  return copy;
}

CHAR16* AsciiToUnicodeDup(const char* text) {
  if (text == nullptr) return nullptr;
  const UINTN length = AsciiLength(text);
  auto* wide = static_cast<CHAR16*>(AllocatePoolBuffer((length + 1) * sizeof(CHAR16)));
  if (wide == nullptr) return nullptr;
  for (UINTN i = 0; i <= length; ++i) wide[i] = static_cast<uint8_t>(text[i]);
  return wide;
}

char* UnicodeToAsciiDup(const CHAR16* text) {
  if (text == nullptr) return nullptr;
  const UINTN length = WideLength(text);
  auto* ascii = static_cast<char*>(AllocZeroedBuffer(length + 1));
  if (ascii == nullptr) return nullptr;
  for (UINTN i = 0; i < length; ++i) ascii[i] = static_cast<char>(text[i] & 0xFF);
  return ascii;
}

namespace {

// The value of a digit in `base`, or -1.
int DigitValue(CHAR16 character, UINTN base) {
  if (character >= u'0' && character <= u'9') return character - u'0';
  if (base != kHexadecimalBase) return -1;
  if (character >= u'a' && character <= u'f') return character - u'a' + 10;
  if (character >= u'A' && character <= u'F') return character - u'A' + 10;
  return -1;
}

uint64_t ReadDigits(const CHAR16* text, UINTN base) {
  uint64_t value = 0;
  for (; text != nullptr && *text != 0; ++text) {
    const int digit = DigitValue(*text, base);
    if (digit < 0) break;
    value = value * base + static_cast<uint64_t>(digit);
  }
  return value;
}

}  // namespace

uint64_t StringToNumber(const CHAR16* text, UINTN base) {
  switch (base) {
    case kDecimalBase:
    case kHexadecimalBase:
      return ReadDigits(text, base);
    case kSignedDecimalBase:
      if (text != nullptr && *text == u'-') return 0 - ReadDigits(text + 1, kDecimalBase);
      return ReadDigits(text, kDecimalBase);
    default:
      return 0;
  }
}

CHAR16* FormatTwoDigits(UINTN value, CHAR16* buffer) {
  SPrintWide(buffer, kTwoDigitsCharacters, value > 9 ? u"%d" : u"0%d", value);
  return buffer;
}
