// Keeps five global variables for the product that the stock firmware would otherwise take
// from it: "Timeout" and "PlatformLang" are reset at every start, and "PlatformLangCodes",
// "BootOptionSupport" and "OsIndicationsSupported" are write-protected. The runtime table's
// variable services are wrapped so that these names live under a private GUID of the board.
#pragma once

#include "uefi/system_table.h"

// The wrappers live in the loader, so they are taken out again before the loader can go away:
// when the operating system takes over (ExitBootServices) and whenever the loader returns.
void ShadowPlatformVariables(EFI_SYSTEM_TABLE* system_table);
void RestorePlatformVariables();
