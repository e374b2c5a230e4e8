// The boot-flow value that keys what POST does after its wait, and the POST timer that the boot
// closes before an image starts. The POST flow sets them; the boot code reads them.
#pragma once

#include "uefi/base.h"

inline constexpr uint32_t kNormalBootFlow = 0;
inline constexpr uint32_t FIRST_OPTION_BOOT_FLOW = 7;  // Boot the first "BootOrder" option only

inline constexpr EFI_GUID kBootFlowVariableGuid = {
    0xef152fb4, 0x7b2f, 0x427d, {0xbd, 0xb4, 0x7e, 0x0a, 0x05, 0x82, 0x6e, 0x64}};
inline constexpr const CHAR16* kBootFlowVariable = u"BootFlow";

extern uint32_t gBootFlow;

// A POST timer left for the boot to close; nothing creates it yet, so it stays null.
extern EFI_EVENT gPendingPostTimer;

// The first handler of the hook before a UEFI image starts: cancels and closes the pending POST
// timer.
void ClosePendingPostEvent();
