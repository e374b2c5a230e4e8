// The driver's module entry: brings the engine up in a fixed order (its strings, the HII
// protocols, the text screen, the setup data and its tables, the variable cache, the driver-entry
// hook point), installs the driver's protocols and arms the console notifications. A failure at
// any step undoes every earlier one, so a driver that does not stay loaded leaves nothing behind.
#pragma once

#include "uefi/system_table.h"

// The handle on which the driver's protocols are installed.
extern EFI_HANDLE gEngineProtocolHandle;

EFI_STATUS SetupBrowserEntry(EFI_HANDLE image_handle, EFI_SYSTEM_TABLE* system_table);

// Tears down the engine's run-time state (refresh events, open forms, the variable cache, the
// registered form tables, the glyph-width cache) and resets the text console. Copes with state
// that was never built and clears what it frees. Returns `status`.
EFI_STATUS SetupBrowserCleanup(EFI_STATUS status);

// Removes a form browser protocol that another driver installed, so that the driver's own is the
// only one. Any failure ends the step silently.
void RemoveFormBrowserProtocol(EFI_HANDLE unused);
