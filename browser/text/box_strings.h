// Writes a box's text into a string token of the driver's own package, in every language of the
// platform's list (in the platform language when the list is not loaded yet): token 0 makes a
// new string, any other token is overwritten.
#pragma once

#include "uefi/hii_package.h"

// The token written, or 0 when the string could not be written.
EFI_STRING_ID SetBoxString(EFI_STRING_ID token, const CHAR16* text);
