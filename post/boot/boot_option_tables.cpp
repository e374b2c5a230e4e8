// The compatibility module's BBS table as the engine's legacy-order save sees it. This platform has
// none, so no BBS entry has a device.
#include "browser/lib/pool.h"
#include "browser/variables/boot_options.h"

// This firmware's platform has no compatibility module: no BBS table, so no device of one.
uint8_t* GetBbsEntryDevicePath(uint16_t, UINTN* size) {
  *size = 0;
  return nullptr;
}

bool IsBbsEntryOnUsb(uint16_t) { return false; }
