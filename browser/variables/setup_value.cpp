#include "browser/variables/setup_value.h"

#include <cstring>

#include "browser/lib/pool.h"

EFI_STATUS AccessCacheBuffer(UINTN mode, VARIABLE_CACHE_ENTRY* cache, UINTN cache_count, UINTN slot,
                             UINTN offset, UINTN width, void* buffer) {
  if (cache == nullptr || slot >= cache_count || buffer == nullptr || width == 0) {
    return EFI_INVALID_PARAMETER;
  }
  VARIABLE_CACHE_ENTRY& entry = cache[slot];
  const UINTN need = offset + width;
  if (mode == kCacheRead) {
    std::memset(buffer, 0, width);
    if (entry.buffer == nullptr || offset >= entry.size) return EFI_SUCCESS;
    const UINTN available = entry.size - offset;
    std::memcpy(buffer, static_cast<uint8_t*>(entry.buffer) + offset,
                available < width ? available : width);
    return EFI_SUCCESS;
  }
  if (entry.size < need) {
    void* grown = ReallocPool(entry.buffer, entry.size, need);
    if (grown == nullptr) return EFI_OUT_OF_RESOURCES;
    entry.buffer = grown;
    entry.size = need;
  }
  std::memcpy(static_cast<uint8_t*>(entry.buffer) + offset, buffer, width);
  return EFI_SUCCESS;
}

// The values are those of the working cache; converted slots and the defaults caches come with
// the rest of the variable cache.
EFI_STATUS GetSetupValue(UINTN slot, UINTN offset, UINTN width, void* out, bool use_defaults) {
  return AccessCacheBuffer(kCacheRead, gVariableCache, gVariableCacheCount, slot, offset, width,
                           out);
}

EFI_STATUS SetSetupValue(UINTN slot, UINTN offset, UINTN width, const void* data) {
  return AccessCacheBuffer(kCacheWrite, gVariableCache, gVariableCacheCount, slot, offset, width,
                           const_cast<void*>(data));
}
