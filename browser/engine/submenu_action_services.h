// What the special submenu actions need of POST, which lives in a layer above the engine: the boot
// launch, the legacy groups, the drives' security state and driver health (the Exit actions are
// the front end's, in front_end_services.h). POST fills this table and the driver installs it at
// entry; until then nothing boots and there are no groups, drives or health drivers.
#pragma once

#include "browser/engine/setup_data_records.h"
#include "uefi/base.h"

struct SUBMENU_ACTION_SERVICES {
  // Boots entry `entry` of the flattened boot list; returns only when the boot did not start.
  EFI_STATUS (*boot_boot_list_entry)(UINTN entry);
  // Boots the firmware-volume file of that name; returns only when it did not start.
  EFI_STATUS (*boot_firmware_volume_file)(const EFI_GUID& file);
  // Boots the file path on every volume in turn until one starts.
  EFI_STATUS (*boot_file_path_on_all_volumes)(const CHAR16* file_path);
  // True when POST enters setup again each time it returns, so nothing may be booted from it.
  bool (*setup_is_entered_again)();

  // Makes the n-th visible legacy group the group that the legacy-priority page edits; false
  // (and no change) when there is none. *device_count: that group's device count.
  bool (*select_legacy_device_by_index)(UINTN index, uint16_t* device_count);
  // Fills the security status record (the value of the drive-security slot, `size` bytes) with
  // the state of drive `index`.
  void (*read_hdd_security_status)(uint8_t* record, UINTN size, UINTN index);
  // Lists the controllers of driver-health driver `index` and writes their count.
  EFI_STATUS (*count_driver_health_controllers)(UINTN index);
  // Acts on controller `index` of that list by its health state.
  void (*handle_driver_health_entry)(const CONTROL_RECORD* control, UINTN index);
};

// POST's table. It is never null.
extern const SUBMENU_ACTION_SERVICES* gSubmenuActionServices;
extern const SUBMENU_ACTION_SERVICES kDefaultSubmenuActionServices;
