#include "browser/variables/setup_value.h"
#include "browser/variables/setup_changes.h"

#include <cstring>
#include <span>

#include "browser/engine/language_list.h"
#include "browser/engine/setup_data.h"
#include "browser/hooks/hook_runner.h"
#include "browser/lib/pool.h"
#include "browser/variables/boot_options.h"
#include "browser/variables/order_conversion.h"
#include "browser/variables/setup_slots.h"
#include "browser/variables/variable_store.h"

namespace {

// A write as it reaches the cache: the caller's bytes, or a converted value that it owns.
struct CACHE_WRITE {
  UINTN offset;
  UINTN width;
  const void* data;
  PoolPtr<uint8_t> converted;
};

EFI_STATUS ConvertLanguage(CACHE_WRITE* write) {
  uint16_t index = 0;
  std::memcpy(&index, write->data, write->width < sizeof(index) ? write->width : sizeof(index));
  if (index >= gLanguageCount || gLanguageList[index].ascii_code == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  const char* code = gLanguageList[index].ascii_code;
  const UINTN size = std::strlen(code) + 1;
  write->converted = AllocatePool<uint8_t>(size);
  if (write->converted == nullptr) return EFI_OUT_OF_RESOURCES;
  std::memcpy(write->converted.get(), code, size);
  write->data = write->converted.get();
  write->width = size;
  return EFI_SUCCESS;
}

// The position's new option number changes the whole cached order.
EFI_STATUS ConvertOrder(UINTN slot, const OPTION_TABLE& table, CACHE_WRITE* write) {
  if (write->width < sizeof(uint16_t) || write->offset % sizeof(uint16_t) != 0) {
    return EFI_INVALID_PARAMETER;
  }
  UINTN size = 0;
  write->converted.reset(GetCachedVariable(slot, &size));
  if (write->converted == nullptr) return size == 0 ? EFI_INVALID_PARAMETER : EFI_OUT_OF_RESOURCES;
  uint16_t value = 0;
  std::memcpy(&value, write->data, sizeof(value));
  const std::span<uint16_t> order(reinterpret_cast<uint16_t*>(write->converted.get()),
                                  size / sizeof(uint16_t));
  if (!ApplyOrderChange(order, write->offset / sizeof(uint16_t), value, table)) {
    return EFI_INVALID_PARAMETER;
  }
  write->data = write->converted.get();
  write->offset = 0;
  write->width = size;
  return EFI_SUCCESS;
}

EFI_STATUS ConvertLegacyOrder(CACHE_WRITE* write) {
  uint16_t value = 0;
  std::memcpy(&value, write->data, write->width < sizeof(value) ? write->width : sizeof(value));
  uint8_t* buffer = nullptr;
  UINTN size = 0;
  const EFI_STATUS status =
      gLegacyOrderServices->build_value(value, &write->offset, &size, &buffer);
  write->converted.reset(buffer);
  if (EFI_ERROR(status)) return status;
  if (buffer == nullptr || size == 0) return EFI_INVALID_PARAMETER;
  write->data = buffer;
  write->width = size;
  return EFI_SUCCESS;
}

EFI_STATUS Convert(UINTN slot, CACHE_WRITE* write) {
  switch (slot) {
    case kLanguageSlot:
      return ConvertLanguage(write);
    case kBootOrderSlot:
      return ConvertOrder(slot, BootOptionTable(), write);
    case kDriverOrderSlot:
      return ConvertOrder(slot, DriverOptionTable(), write);
    case kLegacyDevOrderSlot:
      return ConvertLegacyOrder(write);
    default:
      return EFI_SUCCESS;
  }
}

// The cached language's index in the list replaces the text that was read.
void ConvertLanguageRead(UINTN width, void* out) {
  UINTN size = 0;
  const PoolPtr<uint8_t> cached(GetCachedVariable(kLanguageSlot, &size));
  if (cached == nullptr) return;
  const UINTN length = strnlen(reinterpret_cast<const char*>(cached.get()), size);
  for (UINTN i = 0; i < gLanguageCount; ++i) {
    const char* code = gLanguageList[i].ascii_code;
    if (code == nullptr || std::strlen(code) != length ||
        std::memcmp(code, cached.get(), length) != 0) {
      continue;
    }
    const auto index = static_cast<uint16_t>(i);
    std::memset(out, 0, width);
    std::memcpy(out, &index, width < sizeof(index) ? width : sizeof(index));
    return;
  }
}

EFI_STATUS WriteValue(UINTN slot, UINTN offset, UINTN width, const void* data, bool quiet) {
  if (data == nullptr || width == 0 || gVariableCache == nullptr || slot >= gVariableCacheCount) {
    return EFI_INVALID_PARAMETER;
  }
  CACHE_WRITE write = {offset, width, data, nullptr};
  EFI_STATUS status = Convert(slot, &write);
  if (EFI_ERROR(status)) return status;
  status = AccessCacheBuffer(kCacheWrite, gVariableCache, gVariableCacheCount, slot, write.offset,
                             write.width, const_cast<void*>(write.data));
  if (!quiet && slot == kLanguageSlot && !EFI_ERROR(status)) {
    status = WriteSetupVariable(slot, write.data, write.width);
  }
  if (!quiet && !IsChangeExemptSlot(slot)) {
    CallHook(HOOK_VALUE_CHANGED, EmptyHook);
    NoteSettingChanged();
  }
  return status;
}

}  // namespace

bool IsChangeExemptSlot(UINTN slot) {
  return slot == kSetupFormListSlot || (slot >= 9 && slot <= 15) || (slot >= 17 && slot <= 20) ||
         slot == 22 || (slot >= 24 && slot <= 30);
}

EFI_STATUS AccessCacheBuffer(UINTN mode, VARIABLE_CACHE_ENTRY* cache, UINTN cache_count, UINTN slot,
                             UINTN offset, UINTN width, void* buffer) {
  if (cache == nullptr || slot >= cache_count || slot >= VariableCount() || buffer == nullptr ||
      width == 0 || offset > ~UINTN{0} - width) {
    return EFI_INVALID_PARAMETER;
  }
  if (mode == kCacheRead) std::memset(buffer, 0, width);
  VARIABLE_CACHE_ENTRY& entry = cache[slot];
  const UINTN need = offset + width;
  if (mode == kCacheWrite && entry.buffer == nullptr) {
    entry.buffer = AllocZeroedBuffer(need);
    if (entry.buffer == nullptr) return EFI_OUT_OF_RESOURCES;
    entry.size = need;
  }
  if (entry.size == 0) {
    ReloadCacheEntry(&entry, slot);
    if (entry.size == 0) return EFI_INVALID_PARAMETER;
  }
  auto* bytes = static_cast<uint8_t*>(entry.buffer);
  if (mode == kCacheRead) {
    if (offset >= entry.size) return EFI_SUCCESS;
    const UINTN available = entry.size - offset;
    std::memcpy(buffer, bytes + offset, available < width ? available : width);
    return EFI_SUCCESS;
  }
  if (entry.size < need) {
    void* grown = ReallocPool(entry.buffer, entry.size, need);
    if (grown == nullptr) return EFI_OUT_OF_RESOURCES;
    entry.buffer = grown;
    entry.size = need;
    bytes = static_cast<uint8_t*>(grown);
  }
  std::memcpy(bytes + offset, buffer, width);
  return EFI_SUCCESS;
}

EFI_STATUS GetSetupValue(UINTN slot, UINTN offset, UINTN width, void* out, bool use_defaults) {
  EFI_STATUS status;
  if (use_defaults || gVariableCache == nullptr) {
    status = AccessCacheBuffer(kCacheRead, gStandardDefaultsCache, gDefaultsCacheCount, slot,
                               offset, width, out);
  } else {
    status = AccessCacheBuffer(kCacheRead, gVariableCache, gVariableCacheCount, slot, offset, width,
                               out);
  }
  if (slot == kLanguageSlot && !EFI_ERROR(status)) ConvertLanguageRead(width, out);
  return status;
}

EFI_STATUS SetSetupValue(UINTN slot, UINTN offset, UINTN width, const void* data) {
  return WriteValue(slot, offset, width, data, false);
}

EFI_STATUS SetSetupValueQuiet(UINTN slot, UINTN offset, UINTN width, const void* data) {
  return WriteValue(slot, offset, width, data, true);
}
