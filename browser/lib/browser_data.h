// Writes a caller's block into the form browser's copy of a variable, for the offsets and widths
// that the browser holds for it.
#pragma once

#include "uefi/base.h"

EFI_STATUS SetBrowserData(UINTN block_size, const uint8_t* block, const EFI_GUID* variable_guid,
                          const CHAR16* variable_name);
