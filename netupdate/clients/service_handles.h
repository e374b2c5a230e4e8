// The device-handle member that every client protocol offers: all handles that carry one network
// service, in a pool array the caller frees.
#pragma once

#include "uefi/base.h"

// `trace` is the client's line for a failed search; it takes the status.
EFI_STATUS LocateServiceHandles(const EFI_GUID& service, const CHAR16* trace, UINTN* count,
                                EFI_HANDLE** handles);
