// Strings of the HII database in the platform language: fetching one with its fallbacks, and
// writing one into a language or into every language of the platform's list.
#pragma once

#include "uefi/hii_package.h"

inline constexpr size_t kPlatformLanguageBytes = 40;
inline constexpr EFI_STRING_ID kStringWriteFailed = 0xFFFF;

// The all-ones handle stands for the engine's own package list.
inline EFI_HII_HANDLE const kEngineOwnPackage = reinterpret_cast<EFI_HII_HANDLE>(~UINTN{0});

// The engine's own package list, registered at driver entry (null when registration failed).
extern EFI_HII_HANDLE gEngineHiiHandle;

// The ASCII platform language, read from "PlatformLang" on first use, always terminated. The
// front end rewrites it when the user changes the language.
extern char gPlatformLanguage[kPlatformLanguageBytes];

// A new pool copy of a string in `language` (UTF-16; null: the platform language), else in the
// language named "DEFAULT_LANGUAGE_CODE", else in "en-US"; null when none has it.
CHAR16* GetHiiString(EFI_HII_HANDLE package_list, EFI_STRING_ID token, const CHAR16* language);

// Writes `string` into the package's best match for `language`: a new string when `token` is 0,
// else that token. Returns the token, or kStringWriteFailed.
EFI_STRING_ID HiiSetStringForLanguage(EFI_HII_HANDLE package_list, EFI_STRING_ID token,
                                      const CHAR16* language, const CHAR16* string);

// Writes a new string into every language of the platform's list under one token and returns
// the token, or kStringWriteFailed.
EFI_STRING_ID AddOrUpdateString(EFI_HII_HANDLE package_list, const CHAR16* string);
