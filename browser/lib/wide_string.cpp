#include "browser/lib/wide_string.h"

#include <cstring>

#include "browser/lib/pool.h"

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

CHAR16* DuplicateWide(const CHAR16* text) {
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
