// Reading UEFI variables into pool buffers that grow to the variable's size.
#pragma once

#include "uefi/base.h"

// GetVariable into the caller's pool buffer (null: size taken as 0). When the buffer is too
// small it is freed and replaced by one of the reported size, and the read is made again.
EFI_STATUS GetVariableWithRealloc(const CHAR16* name, const EFI_GUID* guid, uint32_t* attributes,
                                  UINTN* size, void** buffer);

// A new zeroed buffer one byte longer than the variable (so that a text in it is terminated),
// with the variable's size in *size; null when the variable cannot be read.
void* ReadNvramVariable(const CHAR16* name, const EFI_GUID* guid, uint32_t* attributes,
                        UINTN* size);
