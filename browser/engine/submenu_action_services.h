// What the special submenu actions need of the layers above the engine: the boot launch, the
// legacy groups, the drives' security state and driver health live in POST (the exit actions
// are the front end's, in front_end_services.h). Each is defined where its feature lives.
#pragma once

#include "browser/engine/setup_data_records.h"
#include "uefi/base.h"

// Boots entry `entry` of the flattened boot list; returns only when the boot did not start.
EFI_STATUS BootBootListEntry(UINTN entry);
// Boots the firmware-volume file of that name; returns only when it did not start.
EFI_STATUS BootFirmwareVolumeFile(const EFI_GUID& file);
// Boots the file path on every volume in turn until one starts.
EFI_STATUS BootFilePathOnAllVolumes(const CHAR16* file_path);
// True when POST enters setup again each time it returns, so nothing may be booted from it.
bool SetupIsEnteredAgain();

// Makes the n-th visible legacy group the group that the legacy-priority page edits; false (and
// no change) when there is none. *device_count: that group's device count.
bool SelectLegacyDeviceByIndex(UINTN index, uint16_t* device_count);
// Fills the security status record (the value of the drive-security slot, `size` bytes) with
// the state of drive `index`.
void ReadHddSecurityStatus(uint8_t* record, UINTN size, UINTN index);
// Lists the controllers of driver-health driver `index` and writes their count.
EFI_STATUS CountDriverHealthControllers(UINTN index);
// Acts on controller `index` of that list by its health state.
void HandleDriverHealthEntry(const CONTROL_RECORD* control, UINTN index);
