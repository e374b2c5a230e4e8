#include "browser/variables/variable_cache.h"

#include <cstring>
#include <span>

#include "browser/engine/post_services.h"
#include "browser/engine/setup_data.h"
#include "browser/lib/pool.h"
#include "browser/variables/boot_options.h"
#include "browser/variables/order_conversion.h"
#include "browser/variables/setup_slots.h"
#include "browser/variables/setup_value.h"
#include "browser/variables/variable_store.h"

VARIABLE_CACHE_ENTRY* gVariableCache = nullptr;
UINTN gVariableCacheCount = 0;
VARIABLE_CACHE_ENTRY* gStandardDefaultsCache = nullptr;
VARIABLE_CACHE_ENTRY* gManufacturingDefaultsCache = nullptr;
UINTN gDefaultsCacheCount = 0;
VARIABLE_CACHE_ENTRY* gEntryValueCache = nullptr;
UINTN gEntryValueCacheCount = 0;

namespace {

VARIABLE_CACHE_ENTRY* gStoredSnapshot = nullptr;
UINTN gStoredSnapshotCount = 0;

constexpr UINTN kDynamicPageCountWidth = 2;

EFI_STATUS ReadSnapshot(UINTN count) {
  VARIABLE_CACHE_ENTRY* snapshot = AllocateCache(count);
  if (snapshot == nullptr) return EFI_OUT_OF_RESOURCES;
  for (UINTN slot = 0; slot < count; ++slot) {
    UINTN size = 0;
    snapshot[slot].buffer = ReadSetupVariable(slot, &size);
    snapshot[slot].size = snapshot[slot].buffer == nullptr ? 0 : size;
  }
  FreeStoredValueSnapshot();
  gStoredSnapshot = snapshot;
  gStoredSnapshotCount = count;
  return EFI_SUCCESS;
}

// The dynamic page count of this run survives a rebuild: it is taken from the standard defaults,
// the cache in use while the working cache is being rebuilt.
void KeepDynamicPageCount(VARIABLE_CACHE_ENTRY* entry) {
  if (gStandardDefaultsCache == nullptr || gDefaultsCacheCount <= kDynamicPageCountSlot ||
      entry->size < kDynamicPageCountWidth) {
    return;
  }
  uint8_t count[kDynamicPageCountWidth] = {};
  if (!EFI_ERROR(GetSetupValue(kDynamicPageCountSlot, 0, sizeof(count), count, true))) {
    std::memcpy(entry->buffer, count, sizeof(count));
  }
}

std::span<uint16_t> OrderOf(VARIABLE_CACHE_ENTRY& entry) {
  return {static_cast<uint16_t*>(entry.buffer), static_cast<size_t>(entry.size / 2)};
}

void ShowDisplayForms(VARIABLE_CACHE_ENTRY* cache, UINTN count) {
  for (const UINTN slot : {kBootOrderSlot, kDriverOrderSlot, kLegacyDevOrderSlot}) {
    if (slot < count) ShowDisplayForm(slot, &cache[slot]);
  }
}

}  // namespace

void ShowDisplayForm(UINTN slot, VARIABLE_CACHE_ENTRY* entry) {
  if (entry->buffer == nullptr) return;
  if (slot == kBootOrderSlot && gBootOptionCount != 0) {
    ShowInactiveAsPlaceholder(OrderOf(*entry), BootOptionTable());
  } else if (slot == kDriverOrderSlot && gDriverOptionCount != 0) {
    ShowInactiveAsPlaceholder(OrderOf(*entry), DriverOptionTable());
  } else if (slot == kLegacyDevOrderSlot) {
    ShowDisabledDevicesAsPlaceholder(
        {static_cast<uint8_t*>(entry->buffer), static_cast<size_t>(entry->size)},
        gBootOrderPlaceholder);
  }
}

VARIABLE_CACHE_ENTRY* AllocateCache(UINTN count) {
  return static_cast<VARIABLE_CACHE_ENTRY*>(
      AllocZeroedBuffer(count * sizeof(VARIABLE_CACHE_ENTRY)));
}

void FreeCache(VARIABLE_CACHE_ENTRY** cache, UINTN count) {
  if (cache == nullptr || *cache == nullptr) return;
  for (UINTN slot = 0; slot < count; ++slot) ClearCacheEntry(&(*cache)[slot]);
  FreeAndNull(cache);
}

bool SetCacheEntry(VARIABLE_CACHE_ENTRY* entry, const void* bytes, UINTN size) {
  void* copy = nullptr;
  if (size != 0) {
    copy = AllocatePoolBuffer(size);
    if (copy == nullptr) return false;
    std::memcpy(copy, bytes, size);
  }
  FreePoolBuffer(entry->buffer);
  entry->buffer = copy;
  entry->size = size;
  return true;
}

void ClearCacheEntry(VARIABLE_CACHE_ENTRY* entry) {
  FreeAndNull(&entry->buffer);
  entry->size = 0;
}

bool GrowCache(VARIABLE_CACHE_ENTRY** cache, UINTN old_count, UINTN new_count) {
  if (new_count <= old_count) return true;
  void* grown = ReallocPool(*cache, old_count * sizeof(VARIABLE_CACHE_ENTRY),
                            new_count * sizeof(VARIABLE_CACHE_ENTRY));
  if (grown == nullptr) return false;
  *cache = static_cast<VARIABLE_CACHE_ENTRY*>(grown);
  return true;
}

EFI_STATUS BuildStoredValueSnapshot(VARIABLE_CACHE_ENTRY** cache) {
  const UINTN count = VariableCount();
  if (gStoredSnapshot == nullptr || gStoredSnapshotCount != count ||
      gPostServices->status().state <= kPostSetupRunning) {
    const EFI_STATUS status = ReadSnapshot(count);
    if (EFI_ERROR(status)) return status;
  }
  VARIABLE_CACHE_ENTRY* copy = AllocateCache(count);
  if (copy == nullptr) return EFI_OUT_OF_RESOURCES;
  for (UINTN slot = 0; slot < count; ++slot) {
    const VARIABLE_CACHE_ENTRY& stored = gStoredSnapshot[slot];
    if (stored.size == 0) continue;
    if (!SetCacheEntry(&copy[slot], stored.buffer, stored.size)) {
      FreeCache(&copy, count);
      return EFI_OUT_OF_RESOURCES;
    }
    if (slot == kDynamicPageCountSlot) KeepDynamicPageCount(&copy[slot]);
  }
  *cache = copy;
  return EFI_SUCCESS;
}

void FreeStoredValueSnapshot() {
  FreeCache(&gStoredSnapshot, gStoredSnapshotCount);
  gStoredSnapshotCount = 0;
}

EFI_STATUS BuildVariableCache(const VARIABLE_CACHE_ENTRY* defaults) {
  if (gVariableCache != nullptr) {
    FreeStoredValueSnapshot();
    FreeCache(&gVariableCache, gVariableCacheCount);
    gVariableCacheCount = 0;
  }
  const UINTN count = VariableCount();
  if (count == 0) return EFI_NOT_READY;
  VARIABLE_CACHE_ENTRY* cache = nullptr;
  EFI_STATUS status = BuildStoredValueSnapshot(&cache);
  if (EFI_ERROR(status)) return status;
  const UINTN defaults_count =
      defaults == gStandardDefaultsCache || defaults == gManufacturingDefaultsCache
          ? gDefaultsCacheCount
          : count;
  for (UINTN slot = 0; defaults != nullptr && slot < count && slot < defaults_count; ++slot) {
    if (cache[slot].buffer != nullptr || defaults[slot].size == 0) continue;
    if (!SetCacheEntry(&cache[slot], defaults[slot].buffer, defaults[slot].size)) {
      status = EFI_OUT_OF_RESOURCES;
    }
  }
  ShowDisplayForms(cache, count);
  gVariableCache = cache;
  gVariableCacheCount = count;
  return status;
}

void FreeVariableCache() {
  FreeStoredValueSnapshot();
  FreeCache(&gVariableCache, gVariableCacheCount);
  gVariableCacheCount = 0;
  FreeCache(&gStandardDefaultsCache, gDefaultsCacheCount);
  FreeCache(&gManufacturingDefaultsCache, gDefaultsCacheCount);
  gDefaultsCacheCount = 0;
  FreeCache(&gEntryValueCache, gEntryValueCacheCount);
  gEntryValueCacheCount = 0;
}

uint8_t* GetCachedVariable(UINTN slot, UINTN* size) {
  *size = 0;
  if (gVariableCache == nullptr || slot >= gVariableCacheCount) return nullptr;
  const VARIABLE_CACHE_ENTRY& entry = gVariableCache[slot];
  if (entry.buffer == nullptr || entry.size == 0) return nullptr;
  auto* copy = static_cast<uint8_t*>(AllocatePoolBuffer(entry.size));
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, entry.buffer, entry.size);
  *size = entry.size;
  return copy;
}

uint8_t* GetSetupVariableCached(UINTN slot, UINTN* size) {
  uint8_t* cached = GetCachedVariable(slot, size);
  return cached != nullptr ? cached : ReadSetupVariable(slot, size);
}

void ReloadCacheEntry(VARIABLE_CACHE_ENTRY* entry, UINTN slot) {
  UINTN size = 0;
  uint8_t* value = ReadSetupVariable(slot, &size);
  if (value == nullptr) return;
  FreePoolBuffer(entry->buffer);
  entry->buffer = value;
  entry->size = size;
}

void RefreshCacheEntry(UINTN slot) {
  if (gVariableCache == nullptr && EFI_ERROR(BuildVariableCache(nullptr))) return;
  if (slot >= gVariableCacheCount) return;
  ReloadCacheEntry(&gVariableCache[slot], slot);
}

VARIABLE_RECORD* FindVariableByStoreId(UINTN* slot) {
  for (UINTN i = 0; i < VariableCount(); ++i) {
    VARIABLE_RECORD* record = GetVariableRecord(i);
    if (record != nullptr && record->store_id == kResetMarkerStoreId) {
      if (slot != nullptr) *slot = i;
      return record;
    }
  }
  return nullptr;
}

void TakeEntryValueCopies() {
  if (gEntryValueCache != nullptr) return;
  const UINTN count = gVariableCacheCount;
  if (count == 0) return;
  gEntryValueCache = AllocateCache(count);
  if (gEntryValueCache == nullptr) return;
  gEntryValueCacheCount = count;
  for (UINTN slot = 0; slot < count; ++slot) {
    UINTN size = 0;
    gEntryValueCache[slot].buffer = GetCachedVariable(slot, &size);
    gEntryValueCache[slot].size = gEntryValueCache[slot].buffer != nullptr ? size : 0;
  }
}
