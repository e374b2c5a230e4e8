// Widths of HII strings in narrow cells of the text screens, and writing one string into every
// language of the platform's list.
#pragma once

#include "uefi/hii_package.h"

inline constexpr EFI_STRING_ID kNoStringToken = 0xFFFF;

// The string's display width in narrow cells; 0 for token 0xFFFF or a missing string.
UINTN GetStringCellWidth(EFI_HII_HANDLE handle, EFI_STRING_ID token);
// The same for the widest line of a string whose lines end with CR LF.
UINTN GetTextBlockCellWidth(EFI_HII_HANDLE handle, EFI_STRING_ID token);

// Writes `string` under `token` (0: a new string) in every language of the list. Returns the
// token the last language gave; a language that fails keeps the token given.
EFI_STRING_ID SetStringAllLanguages(EFI_HII_HANDLE handle, EFI_STRING_ID token,
                                    const CHAR16* string);
