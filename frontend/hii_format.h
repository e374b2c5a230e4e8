// Writing a live text into a string token: every changing text of the front end (monitor values,
// version line, prompts of dynamic entries) is formatted and stored in all languages of a package.
#pragma once

#include "browser/lib/wide_print.h"
#include "uefi/base.h"
#include "uefi/hii_package.h"

// The longest formatted text, in characters; longer texts are cut.
inline constexpr UINTN kFormattedTextCharacters = 1023;

// Writes the text into `token` of every language of the package: the first failure of the
// string protocol (a failed write is reported, never taken for success), else EFI_SUCCESS.
EFI_STATUS StoreHiiStringAllLanguages(EFI_HII_HANDLE handle, EFI_STRING_ID token,
                                      const CHAR16* text);

// Formats the arguments with the front end's wide print (at most kFormattedTextCharacters
// characters) and writes the text into `token` of every language of the package.
template <typename... Arguments>
EFI_STATUS FormatHiiString(EFI_HII_HANDLE handle, EFI_STRING_ID token, const CHAR16* format,
                           const Arguments&... arguments) {
  CHAR16 text[kFormattedTextCharacters + 1] = {};
  SPrintWide(text, kFormattedTextCharacters + 1, format, arguments...);
  return StoreHiiStringAllLanguages(handle, token, text);
}
