#include "frontend/tools/internet_update.h"

// The online update is not built yet: the Internet path of the flash utility offers nothing, and
// the network stack is reported off so that nothing is switched on or reset.
EFI_STATUS StartInternetUpdate(ITEM_RECORD*, INTN) { return EFI_SUCCESS; }
bool EnableNetworkStack() { return false; }
