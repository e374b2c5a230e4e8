#include "browser/text/box_strings.h"

#include "browser/engine/hii_string.h"
#include "browser/engine/language_list.h"
#include "browser/lib/hii_language.h"

namespace {

constexpr CHAR16 kFallbackLanguageCode[] = u"en-US";

}  // namespace

EFI_STRING_ID SetBoxString(EFI_STRING_ID token, const CHAR16* text) {
  if (text == nullptr) return 0;
  if (gLanguageCount == 0) {
    const EFI_STRING_ID written =
        HiiSetStringForLanguage(kEngineOwnPackage, token, kFallbackLanguageCode, text);
    return written == kStringWriteFailed ? 0 : written;
  }
  EFI_STRING_ID written = token;
  for (UINTN i = 0; i < gLanguageCount; ++i) {
    const EFI_STRING_ID result =
        HiiSetStringForLanguage(kEngineOwnPackage, written, gLanguageList[i].code, text);
    if (result == kStringWriteFailed) continue;
    written = result;
  }
  return written == kStringWriteFailed ? 0 : written;
}
