// The boot code's view of the setup variables it gives meaning to: the cached orders that the
// boot-order pages edit ("BootOrder", "LegacyDevOrder", "DriverOrder") and the option counts the
// forms read. It works on the engine's working cache by slot; the conversions of single positions
// are the engine's.
#pragma once

#include "browser/lib/pool.h"
#include "browser/variables/setup_slots.h"
#include "browser/variables/variable_cache.h"
#include "platform/byte_reader.h"
#include "uefi/base.h"

inline constexpr UINTN kBootOptionCountSlot = kBootManagerSlot;
inline constexpr UINTN kBootListCountSlot = kBootNowCountSlot;

// A copy of the slot's cached value, or null when the slot has none.
PoolPtr<uint8_t> CopyCachedSlot(UINTN slot, UINTN* size);

// The slot's cached value in place, empty when the slot has none; valid until the cache changes.
ByteSpan CachedSlotBytes(UINTN slot);

// Makes `size` bytes of `data` the slot's whole cached value.
EFI_STATUS StoreCachedSlot(UINTN slot, const void* data, UINTN size);

// Reloads an order slot from NVRAM and puts it in the form the pages show: every inactive, not
// hidden option as its table's placeholder.
void ReloadCachedOrder(UINTN slot);

// Writes a slot's cached value to its store: plain NVRAM variables through SetVariable, a
// driver's store through its configuration access. Slots that are not written back, and values
// that their store already holds, are skipped. *written is set when a write reached the store.
EFI_STATUS WriteCachedSlot(UINTN slot, bool* written = nullptr);
