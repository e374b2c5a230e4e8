// Named events of the engine and POST: installing and at once uninstalling a null interface
// under the event's GUID runs every notification registered for that GUID.
#pragma once

#include "uefi/base.h"

EFI_STATUS SignalProtocolEvent(const EFI_GUID& event);

// EFI_UNICODE_COLLATION2_PROTOCOL, else the first version.
EFI_STATUS LocateUnicodeCollation(void** collation);
