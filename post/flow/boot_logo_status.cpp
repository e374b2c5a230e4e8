// The logo-status interface: another driver that draws over the boot logo says so here, and the
// boot-logo table stops claiming that the logo is shown.
#include "browser/engine/post_services.h"
#include "post/flow/logo_table.h"

namespace {

EFI_STATUS EFIAPI NotifyBootLogoOverwritten() {
  InvalidateBootLogo();
  return EFI_SUCCESS;
}

}  // namespace

BOOT_LOGO_STATUS_PROTOCOL gBootLogoStatusInterface = {NotifyBootLogoOverwritten};
