#include "browser/variables/drive_security.h"

namespace {

EFI_STATUS NoDriveQuestion(const CONTROL_RECORD*, const CHAR16*, uint8_t) {
  return EFI_UNSUPPORTED;
}
void NoDriveState() {}

}  // namespace

const DRIVE_SECURITY_SERVICES kDefaultDriveSecurityServices = {
    .submit_password = NoDriveQuestion,
    .refresh_status = NoDriveState,
};

const DRIVE_SECURITY_SERVICES* gDriveSecurityServices = &kDefaultDriveSecurityServices;
