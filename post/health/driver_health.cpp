#include "post/health/driver_health.h"

// The repair walks the drivers' health protocols, which no driver of this firmware reads yet;
// without it nothing was repaired and the launch goes on to the removable-media default.
EFI_STATUS RepairDriversForPath(const EFI_DEVICE_PATH_PROTOCOL*) { return EFI_NOT_FOUND; }
