// What the variable cache needs of the boot-option model beyond its tables: the legacy-order
// operations of the order controls and the BBS table's devices. POST fills this table and the
// driver installs it at entry; until then there are no legacy groups and no BBS devices.
#pragma once

#include "browser/engine/boot_option_tables.h"
#include "browser/engine/setup_data_records.h"
#include "browser/variables/variable_cache.h"
#include "uefi/base.h"

struct LEGACY_ORDER_SERVICES {
  // Turns a device written at `*offset` of the cached "LegacyDevOrder" into the whole new value:
  // *buffer (pool, owned by the caller), *size, and *offset 0. EFI_INVALID_PARAMETER for an
  // offset outside every group.
  EFI_STATUS (*build_value)(uint16_t value, UINTN* offset, UINTN* size, uint8_t** buffer);
  // The device an order control of a BBS group moves to with Plus (`upwards`) or Minus: the one
  // a place up or down in its group, its own at the group's ends or before a disabled place, the
  // placeholder at a disabled place. EFI_NOT_FOUND when the control's offset lies in no group.
  EFI_STATUS (*adjacent_device)(const CONTROL_RECORD* control, bool upwards, uint16_t* device);
  // Rearranges the default "LegacyDevOrder" to the groups of "BootOrder" into `working`.
  void (*reorder)(VARIABLE_CACHE_ENTRY* working, const VARIABLE_CACHE_ENTRY* defaults);
  // A new pool copy of the device path of a BBS table entry's device, and its size; null when
  // the machine has no legacy BIOS or the entry no device.
  uint8_t* (*bbs_entry_device_path)(uint16_t bbs_index, UINTN* size);
  // True when the device of the BBS table entry is on USB.
  bool (*is_bbs_entry_on_usb)(uint16_t bbs_index);
};

// POST's table. It is never null.
extern const LEGACY_ORDER_SERVICES* gLegacyOrderServices;
extern const LEGACY_ORDER_SERVICES kDefaultLegacyOrderServices;
