// Driver health: the repair of the controllers on a path, tried by the boot launch before it
// loads a failed image again.
#pragma once

#include "uefi/device_path.h"

// EFI_SUCCESS when a driver on the path reported a repair, so that a second load is worth trying.
EFI_STATUS RepairDriversForPath(const EFI_DEVICE_PATH_PROTOCOL* path);
