// Connects every driver to every controller, as a platform's boot phase does before it boots:
// without it there is no network and no USB hot-plug.
#pragma once

#include "uefi/system_table.h"

void ConnectAllControllers(EFI_BOOT_SERVICES* boot_services);
