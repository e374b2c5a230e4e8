// Watches the firmware's pool for ./bench: while the screens are timed, the loader wraps the boot
// services' AllocatePool and FreePool and keeps the bytes that are live, so that the peak that
// setup reaches can be read from the debug log beside the stage marks. Blocks allocated before
// the watch started are not counted, nor are their frees.
#pragma once

#include <cstdint>

#include "uefi/system_table.h"

// Wraps the two calls; false when the watch's own table could not be had.
bool StartPoolWatch(EFI_BOOT_SERVICES* boot_services);

// The bytes live now, and the most that were live since the last call.
struct POOL_READING {
  uint64_t live;
  uint64_t peak;
};
POOL_READING TakePoolReading();
