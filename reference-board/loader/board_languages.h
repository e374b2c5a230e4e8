// The languages of the board's setup. The platform publishes them in "PlatformLangCodes", which
// the product reads to know every language into which it writes the texts it makes at run time.
#pragma once

#include "uefi/system_table.h"

// Writes the board's codes into "PlatformLangCodes" (the shadowed copy, so the stock value stays
// as it is). Call after ShadowPlatformVariables.
void PublishBoardLanguages(EFI_RUNTIME_SERVICES* runtime);
