#include "browser/text/version_strings.h"

#include "browser/engine/build_settings.h"
#include "browser/engine/hii_string.h"
#include "browser/engine/language_list.h"
#include "browser/engine/setup_browser_entry.h"
#include "browser/lib/pool.h"
#include "browser/lib/wide_print.h"
#include "browser/lib/wide_string.h"
#include "browser/string_tokens.h"

namespace {

// The numbers that a formatted line adds to its format, at most.
constexpr UINTN kFormattedGrowth = 32;

// Formats the string of `token` in `language` and writes it back; false when it cannot be read.
template <typename... Arguments>
bool FormatStringInPlace(EFI_STRING_ID token, const CHAR16* language,
                         const Arguments&... arguments) {
  const PoolPtr<CHAR16> format(GetHiiString(gEngineHiiHandle, token, language));
  if (format == nullptr) return false;
  const UINTN capacity = WideLength(format.get()) + kFormattedGrowth;
  const PoolPtr<CHAR16> text(static_cast<CHAR16*>(AllocZeroedBuffer(capacity * sizeof(CHAR16))));
  if (text == nullptr) return false;
  SPrintWide(text.get(), capacity, format.get(), arguments...);
  HiiSetStringForLanguage(gEngineHiiHandle, token, language, text.get());
  return true;
}

}  // namespace

uint64_t BuildYearAsHex() {
  uint64_t year = 0;
  for (const char* digit = gBuildSettings->build_year; digit != nullptr && *digit != 0; ++digit) {
    if (*digit < '0' || *digit > '9') break;
    year = (year << 4) | static_cast<uint64_t>(*digit - '0');
  }
  return year;
}

void FixVersionStrings() {
  if (gEngineHiiHandle == nullptr) return;
  if (gLanguageCount == 0) LoadPlatformLanguages();
  const uint64_t year = BuildYearAsHex();
  for (UINTN i = 0; i < gLanguageCount; ++i) {
    const CHAR16* language = gLanguageList[i].code;
    if (!FormatStringInPlace(kStrVersionLine, language, gBuildSettings->version_major,
                             gBuildSettings->version_minor, gBuildSettings->version_build, year)) {
      return;
    }
    FormatStringInPlace(kStrScreenTitle, language, year);
  }
}
