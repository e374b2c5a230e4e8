// What the variable cache needs of the boot-option model, which POST owns in the layer above: the
// Boot#### and Driver#### tables with their legacy device groups, the placeholders that stand in
// the cached orders for disabled options, and the legacy-order operations of the order controls.
// POST defines all of it.
#pragma once

#include "browser/variables/variable_cache.h"
#include "uefi/base.h"

inline constexpr size_t kLegacyDeviceNameCharacters = 51;  // 50 and the terminator

// One device of a legacy (BBS) group.
struct LEGACY_DEVICE {
  uint16_t bbs_index;
  CHAR16 name[kLegacyDeviceNameCharacters];
};

// One Boot#### or Driver#### option.
struct BOOT_OPTION {
  uint16_t number;
  uint32_t attributes;  // load-option attributes
  CHAR16* description;
  uint8_t* device_path;
  uint8_t* optional_data;
  uint64_t optional_data_size;
  uint64_t group_offset;  // legacy options: the group's offset in "LegacyDevOrder"
  uint16_t device_count;  // legacy options: devices of the group
  LEGACY_DEVICE* devices;
};

extern BOOT_OPTION* gBootOptions;
extern UINTN gBootOptionCount;
extern BOOT_OPTION* gDriverOptions;
extern UINTN gDriverOptionCount;
// The highest option numbers that no option uses; they stand for a disabled entry.
extern uint16_t gBootOrderPlaceholder;
extern uint16_t gDriverOrderPlaceholder;

// The boot option of that number, or null.
BOOT_OPTION* FindBootOption(uint16_t number);
// The same among the driver options.
BOOT_OPTION* FindDriverOption(uint16_t number);
// True when the option's device path begins with a BBS node.
bool IsLegacyBootOption(const BOOT_OPTION* option);
// A new pool copy of the option's display name.
CHAR16* GetBootOptionName(const BOOT_OPTION* option);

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
