// Look-ups in the firmware's tables: a configuration table of the system table by GUID, and the
// capsule records of the HOB list.
#pragma once

#include "uefi/base.h"

// The vendor table of the configuration-table entry with `guid`, or null.
void* GetConfigurationTable(const EFI_GUID& guid);

// Moves *hob to the next UEFI capsule HOB after it. EFI_NOT_FOUND at the end of the list,
// EFI_INVALID_PARAMETER for a null address.
EFI_STATUS GetNextCapsuleHob(const void* unused, const uint8_t** hob);
