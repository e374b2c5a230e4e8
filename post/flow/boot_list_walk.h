// The end of the POST flow: setup when it was requested, then the boot of "BootNext" and of the
// active head of "BootOrder", the boot-flow fallback, and the screen that says nothing is left to
// boot. It returns only in the first-option flow, from a nested call, or when a flow is given up.
#pragma once

#include "uefi/base.h"

// Enters setup when it was requested and the access level allows it, again while the boot flow
// forces it. Returns the front end's status, or `status` when setup did not run.
EFI_STATUS RunSetupIfRequested(EFI_STATUS status);

// Setup when requested, then the boot; in the ordinary flow this does not return.
EFI_STATUS SetUpAndBoot();

// Whether the legacy option's device group in "LegacyDevOrder" can still boot: a group outside
// the variable, an empty one, or one whose first device is disabled cannot.
bool LegacyGroupCanBoot(const uint8_t* legacy_order, UINTN size, uint64_t group_offset);
