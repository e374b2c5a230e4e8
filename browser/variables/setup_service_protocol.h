// What board code of POST reaches through the setup service protocol that the front end installs
// once setup has been entered: the engine's working copies of the setup variables. The protocol
// itself is declared in uefi/setup_service.h.
#pragma once

#include "uefi/base.h"
#include "uefi/setup_service.h"

// The setup service, or null while setup has not installed it.
SETUP_SERVICE_PROTOCOL* SetupServiceProtocol();

// The cached buffer of a variable through the installed protocol (the cache's own, not a copy);
// null when setup has not installed it or the variable is not cached.
uint8_t* FindCachedVariableThroughService(const CHAR16* name, const EFI_GUID* guid, UINTN* size);
