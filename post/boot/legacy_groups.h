// Legacy (BBS) boot: the device groups of the legacy options, their BootPriority fields in the
// compatibility module's BBS table, and the legacy boot itself, all through the Legacy BIOS
// protocol. A platform without that protocol has no groups, and every call reports its absence.
#pragma once

#include "browser/engine/boot_option_tables.h"

// Ties the legacy options of "BootOrder" to their groups and rewrites "LegacyDevOrder".
EFI_STATUS BuildLegacyGroups();
// Before an option is booted by its number: priorities from the rest of the boot order.
EFI_STATUS SetBbsPriorities(const BOOT_OPTION& option, const uint16_t* rest, UINTN count);
// Before a device chosen from the flattened boot list is booted: that device first.
EFI_STATUS PromoteLegacyDevice(const BOOT_OPTION& option, UINTN position);
// The name of a legacy option's group, or null.
const CHAR16* GetLegacyGroupName(const BOOT_OPTION& option);
// LegacyBoot of a BBS path through the Legacy BIOS protocol; a null path lets the legacy BIOS
// boot by its own priorities. EFI_NOT_FOUND without the protocol.
EFI_STATUS LegacyBootPath(const EFI_DEVICE_PATH_PROTOCOL* path);
