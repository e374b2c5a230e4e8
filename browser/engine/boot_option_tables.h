// The boot-option model as the engine's boot-order controls and the front end see it: the
// Boot#### and Driver#### tables, the placeholders that stand for disabled options in the cached
// orders, and the flattened boot list that numbers every boot menu's rows. The POST and boot
// manager builds and defines all of it; the engine only reads it.
#pragma once

#include <cstddef>

#include "uefi/device_path.h"

inline constexpr size_t kLegacyDeviceNameChars = 51;  // 50 characters and the terminator

// One device of a legacy (BBS) group.
struct LEGACY_DEVICE {
  uint16_t bbs_index;
  CHAR16 name[kLegacyDeviceNameChars];
};

// One Boot#### or Driver#### option. The table owns every buffer; a field may be null when its
// copy failed or the option had none.
struct BOOT_OPTION {
  uint16_t number;
  uint32_t attributes;  // LOAD_OPTION_ACTIVE, LOAD_OPTION_HIDDEN, the rest as stored
  CHAR16* description;
  EFI_DEVICE_PATH_PROTOCOL* device_path;  // The whole FilePathList: one or more paths
  UINTN device_path_size;
  uint8_t* optional_data;
  uint64_t optional_data_size;
  uint64_t group_offset;  // Legacy options: the group's offset in "LegacyDevOrder"
  uint16_t device_count;  // Legacy options: the group's devices
  LEGACY_DEVICE* devices;
};

// In the order GetNextVariableName listed the variables.
extern BOOT_OPTION* gBootOptions;
extern UINTN gBootOptionCount;
extern BOOT_OPTION* gDriverOptions;
extern UINTN gDriverOptionCount;

// The highest numbers that no option uses; they stand in the cached orders for disabled options
// and devices.
extern uint16_t gBootOrderPlaceholder;
extern uint16_t gDriverOrderPlaceholder;

// The first option with that number, or null.
BOOT_OPTION* FindBootOption(uint16_t number);
BOOT_OPTION* FindDriverOption(uint16_t number);

// True when the option's path begins with a BBS node.
bool IsLegacyBootOption(const BOOT_OPTION& option);

// The group's name for a legacy option, else the description.
const CHAR16* GetBootOptionName(const BOOT_OPTION& option);

// The flattened boot list: every boot option once, a legacy option expanded into its devices.
uint16_t CountBootListEntries();
// Null for a hidden option's entries and past the end.
const CHAR16* GetBootListEntryName(UINTN entry);
// With `check_cached_order`, by the cached orders the pages edit; else by the options' active bits.
bool IsBootListEntryDisabled(UINTN entry, bool check_cached_order);
