// The setup service that the driver publishes for other drivers of the platform (and for its own
// board, fan, flash and network code, which locate it like any other driver): the engine's
// variables, the front end's message box and text input, the overclocking-profile window with a
// caller's callback, and the optimal defaults. Beside it two small services of many windows: an
// HII string into a caller's buffer, and the board's platform type.
#pragma once

#include <cstdint>

#include "browser/variables/variable_cache.h"
#include "frontend/message_box.h"
#include "uefi/base.h"
#include "uefi/hii_package.h"
#include "uefi/setup_service.h"

extern SETUP_SERVICE_PROTOCOL gSetupServiceInterface;

// A handler of the setup-entered hook point: installs the service on the image handle (a second
// installation fails harmlessly) and signals that it is there.
UINTN InstallSetupServiceProtocol(UINTN unused_first, UINTN unused_second);

// The working cache's buffer and size of the first variable of that name and GUID (the cache
// itself); EFI_NOT_FOUND when none, or outside a run of the pages.
EFI_STATUS EFIAPI FindVariableByName(const CHAR16* name, const EFI_GUID* guid, void** buffer,
                                     UINTN* size);
// The chosen button, or 255 when the box failed. While the front end runs the box is the front
// end's; otherwise the POST manager's text-mode one.
uint8_t EFIAPI ShowMessageByToken(const SETUP_MESSAGE* record, uint8_t type);

// Reads a string of the platform language into *buffer, growing it when too small.
EFI_STATUS GetStringIntoBuffer(EFI_HII_HANDLE handle, uint16_t token, UINTN* size, CHAR16** buffer);
// The board's platform type (low four bits). The caller's byte starts at 0 and stays 0 when the
// board has no such protocol.
EFI_STATUS QueryPlatformType(uint8_t* type);
