// The stores behind the setup variables: each slot's value is read from and written to where its
// record says it lives: the working cache for a cache-only variable, GetVariable and SetVariable
// for a plain NVRAM variable, and the owner's configuration access for a driver's buffer store.
#pragma once

#include "uefi/base.h"

// A new pool buffer with the slot's stored value and its size in *size; null and 0 when there
// is none.
uint8_t* ReadSetupVariable(UINTN slot, UINTN* size);

// Writes `size` bytes as the slot's stored value, then reloads the slot's working entry from the
// store. EFI_INVALID_PARAMETER without data or for a slot past the list; a variable that is not
// written back succeeds without a write; a failed write returns its status.
EFI_STATUS WriteSetupVariable(UINTN slot, const void* data, UINTN size);
// The same write, leaving the working entry as it is (a page save keeps the other pages' edits).
EFI_STATUS WriteSetupVariableToStore(UINTN slot, const void* data, UINTN size);
