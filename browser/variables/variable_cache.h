// The caches of the setup variables: one VARIABLE_CACHE_ENTRY per variable slot, in slot order.
// Setup reads and writes values in the working cache and writes them back to their stores only
// when the user saves. Beside it live the two defaults caches, the copy of every value at setup
// entry (for the list of changes), and a snapshot of the stored values from which the working
// cache is rebuilt without reading every store again.
#pragma once

#include "uefi/base.h"

// One variable's value in a cache; no buffer and size 0 for a variable without a value.
struct VARIABLE_CACHE_ENTRY {
  void* buffer;
  uint64_t size;
};
static_assert(sizeof(VARIABLE_CACHE_ENTRY) == 16);

extern VARIABLE_CACHE_ENTRY* gVariableCache;
extern UINTN gVariableCacheCount;
// The standard and manufacturing defaults; both have gDefaultsCacheCount entries.
extern VARIABLE_CACHE_ENTRY* gStandardDefaultsCache;
extern VARIABLE_CACHE_ENTRY* gManufacturingDefaultsCache;
extern UINTN gDefaultsCacheCount;
// The values at setup entry, for the list of changes; the engine grows it with the variable
// list.
extern VARIABLE_CACHE_ENTRY* gEntryValueCache;
extern UINTN gEntryValueCacheCount;
// Copies every working value as it is now into gEntryValueCache, unless it holds copies already.
// Without a working cache or memory it stays empty.
void TakeEntryValueCopies();

// Puts a stored boot, driver or legacy order into the form the order controls show: disabled
// options and devices become placeholders. Other slots stay as they are.
void ShowDisplayForm(UINTN slot, VARIABLE_CACHE_ENTRY* entry);

// Builds the working cache from the stored values, taking the value of `defaults` (when given)
// for every slot the stores have none for, and puts the boot, driver and legacy orders into the
// form the order controls show. EFI_NOT_READY without a variable list, EFI_OUT_OF_RESOURCES.
EFI_STATUS BuildVariableCache(const VARIABLE_CACHE_ENTRY* defaults);
// A new cache (*cache, VariableCount() entries) with a copy of every stored value, read once
// into the snapshot and taken from there until the variable list changes or setup runs.
EFI_STATUS BuildStoredValueSnapshot(VARIABLE_CACHE_ENTRY** cache);
// Drops the snapshot, so that the next build reads every store again.
void FreeStoredValueSnapshot();
// Frees the working cache, the defaults caches, the entry copy and the snapshot.
void FreeVariableCache();

// A new pool copy of the slot's working value and its size; null without one.
uint8_t* GetCachedVariable(UINTN slot, UINTN* size);
// The slot's working value, else its stored value; a new pool copy, null without either.
uint8_t* GetSetupVariableCached(UINTN slot, UINTN* size);
// Reloads the slot's working entry from its store, building the cache when there is none.
void RefreshCacheEntry(UINTN slot);
// Reads the slot's stored value into `entry`; the entry stays as it was when there is none.
void ReloadCacheEntry(VARIABLE_CACHE_ENTRY* entry, UINTN slot);

// The variable whose store id marks that a reset is required, and its slot; null.
inline constexpr uint32_t kResetMarkerStoreId = 0xF017;
struct VARIABLE_RECORD;
VARIABLE_RECORD* FindVariableByStoreId(UINTN* slot);

// Cache helpers. A new cache of `count` empty entries, or null.
VARIABLE_CACHE_ENTRY* AllocateCache(UINTN count);
// Frees every buffer of the cache and the array, and clears the caller's pointer.
void FreeCache(VARIABLE_CACHE_ENTRY** cache, UINTN count);
// Replaces `entry` by a copy of `bytes`; false, with the entry unchanged, when memory runs out.
bool SetCacheEntry(VARIABLE_CACHE_ENTRY* entry, const void* bytes, UINTN size);
// Empties the entry.
void ClearCacheEntry(VARIABLE_CACHE_ENTRY* entry);
// Reallocates *cache from `old_count` to `new_count` entries, the old entries kept and the new
// ones empty. False, with the cache unchanged, when memory runs out.
bool GrowCache(VARIABLE_CACHE_ENTRY** cache, UINTN old_count, UINTN new_count);
