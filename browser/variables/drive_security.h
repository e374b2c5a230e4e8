// What the setup pages need of the drive-security support of POST: the check that tells a drive
// password question and tries a password on it, and the refresh of the drives' security state
// after a password change. POST defines both.
#pragma once

#include "browser/engine/setup_data_records.h"
#include "uefi/base.h"

// EFI_SUCCESS for a question of the drive shown on the drive-security page that may take a
// password now; with `mode` 1 the password is also tried on the drive. EFI_UNSUPPORTED
// otherwise, EFI_NOT_FOUND without the drive-security variable.
EFI_STATUS SubmitHddPasswordControl(const CONTROL_RECORD* control, const CHAR16* password,
                                    uint8_t mode);
// The new-password step of a drive password question: EFI_UNSUPPORTED for a question outside the
// drive-security variable (the caller then stores the text itself); for a drive question
// EFI_SUCCESS when the drive took the password, EFI_DEVICE_ERROR (reported) when it did not.
EFI_STATUS ChangeHddPasswordControl(const CONTROL_RECORD* control, CHAR16* password);
// Reads the security state of the drive shown again into the drive-security variable.
void RefreshHddSecurityStatus();
// Fills "IDESecDev" with the state of drive `index`; the drive's display-name token, 0 without
// such a drive.
uint16_t LoadHddSecuritySetupState(UINTN index);
