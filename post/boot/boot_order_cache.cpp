/*
 * Gives the boot code read, replace, reload and write access to single slots of gVariableCache. A
 * reload takes a value from NVRAM, masks inactive options in the boot and driver orders, and
 * replaces the cached value with the result. A write goes the other way and sends out only a value
 * that differs from its store. Reloading either order looks its numbers up in the option tables,
 * so those must be filled first.
 */
#include "post/boot/boot_order_cache.h"

#include <cstring>

#include "browser/engine/setup_data.h"
#include "browser/lib/firmware_services.h"
#include "browser/lib/variables.h"
#include "browser/variables/variable_cache.h"
#include "browser/variables/variable_store.h"
#include "post/boot/boot_options.h"
#include "uefi/global_variable.h"

namespace {

VARIABLE_CACHE_ENTRY* CacheEntry(UINTN slot) {
  if (gVariableCache == nullptr || slot >= gVariableCacheCount) return nullptr;
  return &gVariableCache[slot];
}

// The list keeps its length and positions; only the numbers of inactive, visible options are
// overwritten. With option 1 inactive, {0, 1, 2} becomes {0, placeholder, 2}. A hidden option
// keeps its number even when inactive, and so does a number that no option in the table has.
void ShowInactiveAsPlaceholder(uint16_t* order, UINTN count, bool driver_options) {
  const uint16_t placeholder = driver_options ? gDriverOrderPlaceholder : gBootOrderPlaceholder;
  for (UINTN i = 0; i < count; ++i) {
    const BOOT_OPTION* option =
        driver_options ? FindDriverOption(order[i]) : FindBootOption(order[i]);
    if (option == nullptr) continue;
    if ((option->attributes & (LOAD_OPTION_ACTIVE | LOAD_OPTION_HIDDEN)) == 0)
      order[i] = placeholder;
  }
}

bool SameValue(const VARIABLE_CACHE_ENTRY& entry, const void* bytes, UINTN size) {
  return bytes != nullptr && entry.size == size && std::memcmp(entry.buffer, bytes, size) == 0;
}

// Only a value that differs from its store's is written: a driver may refuse to take back even
// an unchanged store, and a form set's implicit store has nowhere to be written. Where the store
// holds nothing, the value that setup showed at entry counts as stored, as the user never
// changed it.
bool CachedSlotChanged(UINTN slot, const VARIABLE_CACHE_ENTRY& entry) {
  UINTN stored_size = 0;
  const PoolPtr<uint8_t> stored(ReadSetupVariable(slot, &stored_size));
  if (stored != nullptr) return !SameValue(entry, stored.get(), stored_size);
  // With no stored value and no entry value to compare against, the slot counts as changed and
  // gets written.
  if (gEntryValueCache == nullptr || slot >= gEntryValueCacheCount) return true;
  const VARIABLE_CACHE_ENTRY& at_entry = gEntryValueCache[slot];
  return !SameValue(entry, at_entry.buffer, at_entry.size);
}

}  // namespace

// The copy stays valid after StoreCachedSlot, which frees the buffer that CachedSlotBytes points
// into.
PoolPtr<uint8_t> CopyCachedSlot(UINTN slot, UINTN* size) {
  *size = 0;
  const VARIABLE_CACHE_ENTRY* entry = CacheEntry(slot);
  if (entry == nullptr || entry->buffer == nullptr || entry->size == 0) return nullptr;
  PoolPtr<uint8_t> copy = AllocatePool<uint8_t>(entry->size);
  if (copy == nullptr) return nullptr;
  std::memcpy(copy.get(), entry->buffer, entry->size);
  *size = entry->size;
  return copy;
}

ByteSpan CachedSlotBytes(UINTN slot) {
  const VARIABLE_CACHE_ENTRY* entry = CacheEntry(slot);
  if (entry == nullptr || entry->buffer == nullptr) return {};
  return ByteSpan(static_cast<const uint8_t*>(entry->buffer), entry->size);
}

EFI_STATUS StoreCachedSlot(UINTN slot, const void* data, UINTN size) {
  VARIABLE_CACHE_ENTRY* entry = CacheEntry(slot);
  if (entry == nullptr) return EFI_NOT_READY;
  // The new buffer is filled before the old one is freed, so a failed allocation leaves the cached
  // value intact and `data` may point into that value. A size of 0 empties the slot without
  // reading `data`.
  void* buffer = nullptr;
  if (size != 0) {
    buffer = AllocatePoolBuffer(size);
    if (buffer == nullptr) return EFI_OUT_OF_RESOURCES;
    std::memcpy(buffer, data, size);
  }
  FreeAndNull(&entry->buffer);
  entry->buffer = buffer;
  entry->size = size;
  return EFI_SUCCESS;
}

void ReloadCachedOrder(UINTN slot) {
  const VARIABLE_RECORD* record = GetVariableRecord(slot);
  if (record == nullptr || CacheEntry(slot) == nullptr) return;
  UINTN size = 0;
  PoolPtr<uint8_t> value(
      static_cast<uint8_t*>(ReadNvramVariable(record->name, &record->guid, nullptr, &size)));
  // A variable that cannot be read empties the slot: with size 0 the placeholder pass has nothing
  // to visit and the store clears the buffer.
  if (value == nullptr) size = 0;
  if (slot == kBootOrderSlot || slot == kDriverOrderSlot) {
    ShowInactiveAsPlaceholder(reinterpret_cast<uint16_t*>(value.get()), size / sizeof(uint16_t),
                              slot == kDriverOrderSlot);
  }
  StoreCachedSlot(slot, value.get(), size);
}

EFI_STATUS WriteCachedSlot(UINTN slot, bool* written) {
  const VARIABLE_RECORD* record = GetVariableRecord(slot);
  const VARIABLE_CACHE_ENTRY* entry = CacheEntry(slot);
  if (record == nullptr || entry == nullptr) return EFI_INVALID_PARAMETER;
  if ((record->flags & kVariableNotWrittenBack) != 0) return EFI_SUCCESS;
  // An emptied slot ends here with success and never reaches SetVariable, where a size of zero
  // would delete the variable.
  if (entry->buffer == nullptr) return EFI_SUCCESS;
  if (!CachedSlotChanged(slot, *entry)) return EFI_SUCCESS;
  // A driver's store is written through its configuration access, as the engine's save does.
  const EFI_STATUS status =
      (record->flags & kVariablePlainNvram) == 0
          ? WriteSetupVariableToStore(slot, entry->buffer, entry->size)
          : gRuntimeServices->set_variable(record->name, &record->guid, record->attributes,
                                           entry->size, entry->buffer);
  // The flag is only ever set, so the caller must clear it first and can then collect the outcome
  // of several slots in it. Success alone does not show that anything was written.
  if (written != nullptr && !EFI_ERROR(status)) *written = true;
  return status;
}
