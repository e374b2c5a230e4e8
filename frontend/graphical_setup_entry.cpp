// The front end's entry while the front end has no windows to show: it cannot start, so it says
// so and POST goes on to boot.
#include "post/flow/graphical_setup.h"

EFI_STATUS RunGraphicalSetup() { return EFI_NOT_FOUND; }
