// Keeps a boot option for every bootable device, as a platform's boot phase does: a volume that
// holds the removable-media loader and that no Boot#### names yet gets an active option that
// names the volume alone, at the end of "BootOrder".
#pragma once

#include "uefi/system_table.h"

void AddDeviceBootOptions(EFI_SYSTEM_TABLE* system_table);
