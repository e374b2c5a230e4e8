#include "browser/text/version_strings.h"

#include "browser/engine/build_settings.h"
#include "browser/engine/hii_string.h"
#include "browser/engine/language_list.h"
#include "browser/lib/pool.h"
#include "browser/lib/wide_print.h"

namespace {

constexpr UINTN kLineCharacters = 160;

// Formats the line of `token` in `language` and writes it back; false when it cannot be read.
template <typename... Arguments>
bool FixLine(uint16_t token, const CHAR16* language, const Arguments&... arguments) {
  const PoolPtr<CHAR16> format(GetHiiString(gEngineHiiHandle, token, language));
  if (format == nullptr) return false;
  CHAR16 line[kLineCharacters] = {};
  SPrintWide(line, kLineCharacters, format.get(), arguments...);
  HiiSetStringForLanguage(gEngineHiiHandle, token, language, line);
  return true;
}

}  // namespace

uint64_t BuildYearAsHex() {
  uint64_t year = 0;
  for (const char* digit = gBuildSettings.build_year; digit != nullptr && *digit != 0; ++digit) {
    if (*digit < '0' || *digit > '9') break;
    year = (year << 4) | static_cast<uint64_t>(*digit - '0');
  }
  return year;
}

void FixVersionStrings() {
  const uint64_t year = BuildYearAsHex();
  for (UINTN i = 0; i < gLanguageCount; ++i) {
    const CHAR16* language = gLanguageList[i].code;
    if (!FixLine(kVersionLineToken, language, gBuildSettings.version_major,
                 gBuildSettings.version_minor, gBuildSettings.version_build, year)) {
      return;
    }
    FixLine(kScreenTitleToken, language, year);
  }
}
