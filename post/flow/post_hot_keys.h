// The POST hot keys: keys typed during POST become requests for setup, the boot menu, a
// boot-option hot key or an external key action, and Tab leaves the quiet-boot logo.
#pragma once

#include "uefi/base.h"

extern uint8_t gBootMenuMessageShown;

// The default and first handler of the POST key hook. Its arguments are ignored; the result is
// the status of the last read (no caller uses it).
EFI_STATUS PollPostKeys(UINTN first, UINTN second);

// Runs the POST key hook once, as the flow and the prompts do before they read keys.
void PollPostKeysOnce();
