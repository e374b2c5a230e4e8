// Takes away what the stock firmware adds at every start for its own menu: the hidden boot
// option that starts it, its place in "BootOrder", and the Key#### options bound to it. The
// product is the only setup on this board.
#pragma once

#include "uefi/system_table.h"

void RemoveStockMenu(EFI_RUNTIME_SERVICES* runtime_services);
