// Legacy (BBS) boot: the device groups of the legacy options, their BootPriority fields in the
// compatibility module's BBS table, and the legacy boot itself, all through the Legacy BIOS
// protocol. A platform without that protocol has no groups, and every call reports its absence.
#pragma once

#include "browser/engine/boot_option_tables.h"
#include "browser/engine/setup_data_records.h"
#include "browser/variables/variable_cache.h"
#include "uefi/legacy_bios.h"

// Makes the n-th visible legacy group the group that the legacy-priority page edits; false (and
// no change) when there is none. *device_count: that group's device count.
bool SelectLegacyDeviceByIndex(UINTN index, uint16_t* device_count);
// Turns a device written at `*offset` of the cached "LegacyDevOrder" into the whole new value:
// *buffer (pool, owned by the caller), *size, and *offset 0. EFI_INVALID_PARAMETER for an offset
// outside every group.
EFI_STATUS BuildLegacyDevOrderValue(uint16_t value, UINTN* offset, UINTN* size, uint8_t** buffer);
// The device an order control of a BBS group moves to with Plus (`upwards`) or Minus: the one
// a place up or down in its group, its own at the group's ends or before a disabled place, the
// placeholder at a disabled place. EFI_NOT_FOUND when the control's offset lies in no group.
EFI_STATUS GetAdjacentLegacyDevice(const CONTROL_RECORD* control, bool upwards, uint16_t* device);
// Rearranges the default "LegacyDevOrder" to the groups of "BootOrder" into `working`.
void ReorderLegacyDevOrder(VARIABLE_CACHE_ENTRY* working, const VARIABLE_CACHE_ENTRY* defaults);
// A new pool copy of the device path of a BBS table entry's device, and its size; null when the
// machine has no legacy BIOS or the entry no device.
uint8_t* GetBbsEntryDevicePath(uint16_t bbs_index, UINTN* size);
// True when the device of the BBS table entry is on USB.
bool IsBbsEntryOnUsb(uint16_t bbs_index);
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
