#include "frontend/tools/flash_utility.h"

// The flash utility's window and flow are not built yet: nothing runs.
void RunFlashUtility() {}
