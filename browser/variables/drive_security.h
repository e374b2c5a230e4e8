// What the setup pages need of the drive-security support of POST: the check that tells a drive
// password question and tries a password on it, and the refresh of the drives' security state
// after a password change. POST fills this table and the driver installs it at entry; until then
// no question is a drive's.
#pragma once

#include "browser/engine/setup_data_records.h"
#include "uefi/base.h"

struct DRIVE_SECURITY_SERVICES {
  // EFI_SUCCESS for a question (the control) of the drive shown on the drive-security page that may
  // take a password now; with `mode` 1 the password is also tried on the drive. EFI_UNSUPPORTED
  // otherwise, EFI_NOT_FOUND without the drive-security variable.
  EFI_STATUS (*submit_password)(const CONTROL_RECORD*, const CHAR16* password, uint8_t mode);
  // Reads the security state of the drive shown again into the drive-security variable.
  void (*refresh_status)();
};

// POST's table. It is never null.
extern const DRIVE_SECURITY_SERVICES* gDriveSecurityServices;
extern const DRIVE_SECURITY_SERVICES kDefaultDriveSecurityServices;
