// A look at the board's input devices for the virtual-machine tests. Nothing reads the pointer or
// the key codes before the product's screens do; so when the loader's command line asks for it,
// the loader reports each change of the pointer and each key for a while before it hands over to
// POST. Keys are read at TPL_CALLBACK, as the product's timed code reads them.
#pragma once

#include "uefi/system_table.h"

// True when the loader's command line holds the word "board-input-probe".
bool InputProbeRequested(EFI_HANDLE image, EFI_BOOT_SERVICES* boot_services);

// Reads the pointer device as the product does, once a pass, and the key-code protocol of the
// console input; logs each new position and event code and each key, until a few changes were
// seen or the time is up.
void RunInputProbe(EFI_SYSTEM_TABLE* system_table);
