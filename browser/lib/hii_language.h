// The library's HII language services: the current platform language, a package list's
// languages, the choice of the best of them, and strings fetched in the best language a package
// list supports. The HII string protocol is located on first use and kept.
#pragma once

#include <initializer_list>

#include "uefi/hii_package.h"

inline constexpr char kFallbackLanguage[] = "en-US";

// The current platform language (ASCII, terminated; not to be freed): "PlatformLang", read when
// nothing is held yet or `reload` is set, else "en-US" when it cannot be read.
const char* GetCurrentPlatformLanguage(bool reload);

// A new pool copy of the package list's ";"-separated languages, or null.
char* GetPackageLanguages(EFI_HII_HANDLE package_list);

// A new pool copy of the entry of `supported` chosen for the first candidate that yields one
// (see language_match.h), or null.
char* SelectBestLanguage(const char* supported, std::initializer_list<const char*> candidates);

// GetString in each language of `supported` in turn, until one answers with something other
// than EFI_INVALID_LANGUAGE. `supported` is cut at its ";"s on the way.
EFI_STATUS GetStringInAnyLanguage(char* supported, EFI_HII_HANDLE package_list,
                                  EFI_STRING_ID string_id, CHAR16* string, UINTN* size);

// The string in the best language for `preferred`, the platform language, "en-US" or the list's
// first language. A too-small buffer gives EFI_BUFFER_TOO_SMALL with the size needed (bytes).
EFI_STATUS GetStringForLanguage(EFI_HII_HANDLE package_list, EFI_STRING_ID string_id,
                                const char* preferred, UINTN* size, CHAR16* string);

// The same for the platform language, read again first.
EFI_STATUS GetStringForPlatformLanguage(EFI_HII_HANDLE package_list, EFI_STRING_ID string_id,
                                        UINTN* size, CHAR16* string);

// Frees the held platform language; the next call reads it again.
void ReleasePlatformLanguage();
