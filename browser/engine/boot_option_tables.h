// The boot-option model as the engine's boot-order controls and the front end see it: the
// Boot#### and Driver#### tables, the placeholders that stand for disabled options in the cached
// orders, and the operations on them that the engine asks of the POST and boot manager. The boot
// manager builds the tables at POST and is their only writer; the engine reads them, and calls the
// boot manager through BOOT_OPTION_SERVICES, which the driver installs at entry.
#pragma once

#include <cstddef>

#include "uefi/device_path.h"

inline constexpr size_t kLegacyDeviceNameChars = 51;  // 50 characters and the terminator
// The number no option has: the placeholders' value while the tables are empty.
inline constexpr uint16_t kHighestOptionNumber = 0xFFFF;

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
// POST's enumeration chooses them.
extern uint16_t gBootOrderPlaceholder;
extern uint16_t gDriverOrderPlaceholder;
void SetOrderPlaceholders(uint16_t boot, uint16_t driver);

struct BOOT_OPTION_SERVICES {
  // The first boot option with that number, or null.
  BOOT_OPTION* (*find_boot_option)(uint16_t number);
  // True when the option's path begins with a BBS node.
  bool (*is_legacy_boot_option)(const BOOT_OPTION& option);
  // The group's name for a legacy option, else the description.
  const CHAR16* (*boot_option_name)(const BOOT_OPTION& option);
};

// The boot manager's table. It is never null.
extern const BOOT_OPTION_SERVICES* gBootOptionServices;
// The table in place before the boot manager's is installed: it finds no option, sees none as
// legacy, and names each by its description.
extern const BOOT_OPTION_SERVICES kDefaultBootOptionServices;
