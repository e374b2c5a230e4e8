// The boot order that the user dragged into place on the QX page, held until it is copied into
// the engine's cached "BootOrder" (on leaving the page or saving) or dropped with the changes.
#pragma once

#include <cstdint>

#include "uefi/base.h"

// Keeps `size` bytes of `order` as the pending order. False when out of memory.
bool SetPendingBootPriority(const uint16_t* order, UINTN size);
bool HasPendingBootPriority();
// The engine's cached "BootOrder" of that GUID: its buffer and size; EFI_NOT_FOUND when the
// variable list has none.
EFI_STATUS FindBootOrderCache(const EFI_GUID& guid, void** buffer, UINTN* size);
// Copies the pending order over the cached "BootOrder" when the cache still has its size, and
// drops it.
void WriteBootPriority();
// Forgets the pending order.
void DropPendingBootPriority();
