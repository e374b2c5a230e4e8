// The logo-status interface: another driver that draws over the boot logo says so here. The boot
// logo's table joins with the logo module; until then there is nothing to invalidate.
#include "browser/engine/post_services.h"

namespace {

EFI_STATUS EFIAPI NotifyBootLogoOverwritten() { return EFI_SUCCESS; }

}  // namespace

BOOT_LOGO_STATUS_PROTOCOL gBootLogoStatusInterface = {NotifyBootLogoOverwritten};
