// What the variable cache needs of the boot-option model, which POST owns in the layer above: the
// Boot#### and Driver#### tables with their legacy device groups, the placeholders that stand in
// the cached orders for disabled options, and the legacy-order operations of the order controls.
// POST defines all of it.
#pragma once

#include "browser/engine/boot_option_tables.h"
#include "browser/variables/variable_cache.h"
#include "uefi/base.h"

// Turns a device written at `*offset` of the cached "LegacyDevOrder" into the whole new value:
// *buffer (pool, owned by the caller), *size, and *offset 0. EFI_INVALID_PARAMETER for an offset
// outside every group.
EFI_STATUS BuildLegacyDevOrderValue(uint16_t value, UINTN* offset, UINTN* size, uint8_t** buffer);
// Rearranges the default "LegacyDevOrder" to the groups of "BootOrder" into `working`.
void ReorderLegacyDevOrder(VARIABLE_CACHE_ENTRY* working, const VARIABLE_CACHE_ENTRY* defaults);
// A new pool copy of the device path of a BBS table entry's device, and its size; null when the
// machine has no legacy BIOS or the entry no device.
uint8_t* GetBbsEntryDevicePath(uint16_t bbs_index, UINTN* size);
// True when the device of the BBS table entry is on USB.
bool IsBbsEntryOnUsb(uint16_t bbs_index);
