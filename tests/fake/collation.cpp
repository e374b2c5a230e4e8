#include "tests/fake/collation.h"

namespace {

CHAR16 Lower(CHAR16 c) { return c >= u'A' && c <= u'Z' ? static_cast<CHAR16>(c + 32) : c; }

}  // namespace

BOOLEAN EFIAPI FakeMetaiMatch(EFI_UNICODE_COLLATION_PROTOCOL*, CHAR16* string, CHAR16* pattern) {
  while (*pattern != 0) {
    if (*string == 0) return false;
    const CHAR16 c = Lower(*string++);
    if (*pattern == u'[') {
      bool matched = false;
      ++pattern;
      while (*pattern != 0 && *pattern != u']') {
        if (pattern[1] == u'-' && pattern[2] != 0 && pattern[2] != u']') {
          matched |= c >= Lower(pattern[0]) && c <= Lower(pattern[2]);
          pattern += 3;
        } else {
          matched |= c == Lower(*pattern++);
        }
      }
      if (*pattern == u']') ++pattern;
      if (!matched) return false;
    } else if (c != Lower(*pattern++)) {
      return false;
    }
  }
  return *string == 0;
}
