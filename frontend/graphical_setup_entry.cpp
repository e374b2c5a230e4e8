// The front end's entry while the front end has no windows to show: it cannot start, so it says
// so with nothing shown, and POST goes on to boot.
#include "browser/engine/front_end_services.h"

EFI_STATUS RunGraphicalSetup() { return EFI_NOT_FOUND; }
