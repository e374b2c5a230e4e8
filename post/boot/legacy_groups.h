// Legacy (BBS) boot: the device groups of the legacy options, their BootPriority fields in the
// compatibility module's BBS table, and the legacy boot itself, all through the Legacy BIOS
// protocol. A platform without that protocol has no groups, and every call reports its absence.
#pragma once

#include "browser/engine/boot_option_tables.h"
#include "uefi/legacy_bios.h"

// Makes the n-th visible legacy group the group that the legacy-priority page edits; false (and
// no change) when there is none. *device_count: that group's device count.
bool SelectLegacyDeviceByIndex(UINTN index, uint16_t* device_count);
// Ties the legacy options of "BootOrder" to their groups and rewrites "LegacyDevOrder".
EFI_STATUS BuildLegacyGroups();
// Before an option is booted by its number: priorities from the rest of the boot order.
EFI_STATUS SetBbsPriorities(const BOOT_OPTION& option, const uint16_t* rest, UINTN count);
// Before a device chosen from the flattened boot list is booted: that device first.
EFI_STATUS PromoteLegacyDevice(const BOOT_OPTION& option, UINTN position);
// True when the option's Boot#### names only a device class, or its device path for a device
// matches the device of `handle`, or (as the board keeps it) the handle's first node has the
// group's type.
bool MatchLegacyGroup(const BOOT_OPTION& option, uint32_t group_type, EFI_HANDLE handle);
// True when the entry's device is gone or is listed in "DisabledDevs".
bool IsDeviceDisabled(const BBS_TABLE& entry);
// The enabled devices of every legacy option of "BootOrder" still unprioritized, from `first` on.
EFI_STATUS AssignRemainingBbsPriorities(uint16_t first);
// The name of a legacy option's group, or null.
const CHAR16* GetLegacyGroupName(const BOOT_OPTION& option);
// LegacyBoot of a BBS path through the Legacy BIOS protocol; a null path lets the legacy BIOS
// boot by its own priorities. EFI_NOT_FOUND without the protocol.
EFI_STATUS LegacyBootPath(const EFI_DEVICE_PATH_PROTOCOL* path);
