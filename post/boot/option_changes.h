// The changes setup makes to the option model: deleting a boot or driver option, and the front
// end's save, which writes the cached setup variables, the orders with the load options' active
// bits, and removes the variables of the options deleted since the last save.
#pragma once

#include "browser/variables/save_changes.h"
#include "uefi/base.h"

// Takes the option out of the table and the cached order, and says so in a box. A legacy option
// is left alone; an unknown number gives EFI_NOT_FOUND and changes nothing.
EFI_STATUS DeleteBootOption(uint16_t number);
EFI_STATUS DeleteDriverOption(uint16_t number);

// The front end's save. Every write is made; the first failure is returned. *written, when given,
// tells whether any slot reached its store, also when others failed.
EFI_STATUS SaveBootAndDriverOrder(bool* written = nullptr);
