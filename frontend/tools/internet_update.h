// What the flash utility needs of the online update, which lives in a layer above it: the entry
// behind its Internet button and the check that the network stack is on.
#pragma once

#include "frontend/item_tree.h"

// The flash window's Internet button.
EFI_STATUS StartInternetUpdate(ITEM_RECORD* item, INTN argument);
// True when the network stack is on; otherwise asks, switches it on and resets into the flash
// utility, or returns false.
bool EnableNetworkStack();
