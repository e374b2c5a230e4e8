// The once-per-boot signal that setup is being entered, by whichever path comes first: the setup
// pages or the boot menu. It runs the setup-entry hook point (the administrator password).
#pragma once

#include "uefi/base.h"

inline constexpr EFI_GUID kSetupEnterEventGuid = {
    0x71202eee, 0x5f53, 0x40d9, {0xab, 0x3d, 0x9e, 0x0c, 0x26, 0xd9, 0x66, 0x57}};

void SignalSetupEnter();
// For a new boot of the driver (its tests): the next call signals again.
void ResetSetupEnterSignal();
