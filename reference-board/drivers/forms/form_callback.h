// The configuration access of the board's forms. Every store is a plain variable, which setup
// reads and writes itself, so only the interactive rows reach the board: the fan rows, whose
// changes the board takes as they come, the profile tool, which opens setup's profile window
// with the board's tuning profile, and the Monitor tab's temperatures, which the board rewrites
// from its sensors each time setup asks.
#pragma once

#include "uefi/hii_config_access.h"
#include "uefi/hii_package.h"
#include "uefi/system_table.h"

extern EFI_HII_CONFIG_ACCESS_PROTOCOL gBoardFormsAccess;
// Set by the driver's entry; the profile tool allocates and locates through it.
extern EFI_BOOT_SERVICES* gFormsBootServices;
// The board's package list once the driver has registered it; the readings are written there.
extern EFI_HII_HANDLE gBoardFormsHandle;
