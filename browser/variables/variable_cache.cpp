#include "browser/variables/variable_cache.h"

#include <cstring>

#include "browser/engine/setup_data.h"
#include "browser/lib/pool.h"

VARIABLE_CACHE_ENTRY* gVariableCache = nullptr;
UINTN gVariableCacheCount = 0;

// The values are read from their stores as the cache is first used; the build lays out one
// entry per variable slot and takes the defaults it is given.
EFI_STATUS BuildVariableCache(const VARIABLE_CACHE_ENTRY* defaults) {
  const UINTN count = VariableCount();
  if (count == 0) return EFI_NOT_READY;
  FreeVariableCache();
  auto* cache =
      static_cast<VARIABLE_CACHE_ENTRY*>(AllocZeroedBuffer(count * sizeof(VARIABLE_CACHE_ENTRY)));
  if (cache == nullptr) return EFI_OUT_OF_RESOURCES;
  gVariableCache = cache;
  gVariableCacheCount = count;
  for (UINTN slot = 0; defaults != nullptr && slot < count; ++slot) {
    if (defaults[slot].buffer == nullptr || defaults[slot].size == 0) continue;
    cache[slot].buffer = AllocatePoolBuffer(defaults[slot].size);
    if (cache[slot].buffer == nullptr) {
      FreeVariableCache();
      return EFI_OUT_OF_RESOURCES;
    }
    std::memcpy(cache[slot].buffer, defaults[slot].buffer, defaults[slot].size);
    cache[slot].size = defaults[slot].size;
  }
  return EFI_SUCCESS;
}

void FreeVariableCache() {
  for (UINTN slot = 0; gVariableCache != nullptr && slot < gVariableCacheCount; ++slot) {
    FreeAndNull(&gVariableCache[slot].buffer);
    gVariableCache[slot].size = 0;
  }
  FreeAndNull(&gVariableCache);
  gVariableCacheCount = 0;
}
