#include "browser/engine/string_cells.h"

#include "browser/engine/hii_string.h"
#include "browser/engine/language_list.h"
#include "browser/engine/string_display_width.h"
#include "browser/lib/pool.h"

namespace {
constexpr CHAR16 kCarriageReturn = u'\r';
constexpr CHAR16 kLineFeed = u'\n';

PoolPtr<CHAR16> Fetch(EFI_HII_HANDLE handle, EFI_STRING_ID token) {
  if (token == kNoStringToken) return nullptr;
  return PoolPtr<CHAR16>(GetHiiString(handle, token, nullptr));
}
}  // namespace

UINTN GetStringCellWidth(EFI_HII_HANDLE handle, EFI_STRING_ID token) {
  const PoolPtr<CHAR16> text = Fetch(handle, token);
  return text == nullptr ? 0 : GetStringDisplayWidth(text.get()) / kUnitsPerNarrowCell;
}

UINTN GetTextBlockCellWidth(EFI_HII_HANDLE handle, EFI_STRING_ID token) {
  const PoolPtr<CHAR16> text = Fetch(handle, token);
  if (text == nullptr) return 0;
  UINTN widest = 0;
  CHAR16* line = text.get();
  for (CHAR16* at = line;; ++at) {
    const bool line_end = at[0] == kCarriageReturn && at[1] == kLineFeed;
    if (!line_end && at[0] != 0) continue;
    const CHAR16 kept = at[0];
    at[0] = 0;
    const UINTN width = GetStringDisplayWidth(line);
    if (width > widest) widest = width;
    if (kept == 0) break;
    at[0] = kept;
    ++at;  // past CR; the loop steps past LF
    line = at + 1;
  }
  return widest / kUnitsPerNarrowCell;
}

EFI_STRING_ID SetStringAllLanguages(EFI_HII_HANDLE handle, EFI_STRING_ID token,
                                    const CHAR16* string) {
  EFI_STRING_ID result = token;
  for (UINTN i = 0; i < gLanguageCount; ++i) {
    const EFI_STRING_ID written =
        HiiSetStringForLanguage(handle, token, gLanguageList[i].code, string);
    if (written == kStringWriteFailed) continue;
    result = written;
    if (token == 0) token = written;  // the other languages fill the same new string
  }
  return result;
}
