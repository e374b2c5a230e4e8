// The devices of the BBS table, as the legacy-order controls ask for them.
#include "browser/lib/device_path.h"
#include "browser/lib/pool.h"
#include "browser/lib/wide_string.h"
#include "browser/variables/boot_options.h"
#include "uefi/device_path.h"

// This firmware's platform has no compatibility module: no BBS table, so no device of one.
uint8_t* GetBbsEntryDevicePath(uint16_t, UINTN* size) {
  *size = 0;
  return nullptr;
}

bool IsBbsEntryOnUsb(uint16_t bbs_index) {
  UINTN size = 0;
  const PoolPtr<uint8_t> path(GetBbsEntryDevicePath(bbs_index, &size));
  return path != nullptr && IsUsbDevicePath(ByteSpan(path.get(), size));
}
