#include "browser/variables/variable_store.h"

#include <cstring>

#include "browser/engine/hii_config_strings.h"
#include "browser/engine/ifr_accessors.h"
#include "browser/engine/setup_data.h"
#include "browser/lib/firmware_services.h"
#include "browser/lib/pool.h"
#include "browser/lib/variables.h"
#include "browser/variables/variable_cache.h"

namespace {

constexpr uint32_t kDefaultVariableAttributes =
    EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;

uint8_t* CopyOfWorkingEntry(UINTN slot, UINTN* size) {
  if (gVariableCache == nullptr || slot >= gVariableCacheCount) return nullptr;
  const VARIABLE_CACHE_ENTRY& entry = gVariableCache[slot];
  if (entry.buffer == nullptr || entry.size == 0) return nullptr;
  auto* copy = static_cast<uint8_t*>(AllocatePoolBuffer(entry.size));
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, entry.buffer, entry.size);
  *size = entry.size;
  return copy;
}

}  // namespace

uint8_t* ReadSetupVariable(UINTN slot, UINTN* size) {
  *size = 0;
  VARIABLE_RECORD* record = GetVariableRecord(slot);
  if (record == nullptr) return nullptr;
  if ((record->flags & kVariableCacheOnly) != 0) return CopyOfWorkingEntry(slot, size);
  if (IsPlainNvramVariable(slot, record)) {
    if (record->attributes == 0) record->attributes = kDefaultVariableAttributes;
    UINTN read = 0;
    auto* value = static_cast<uint8_t*>(
        ReadNvramVariable(record->name, &record->guid, &record->attributes, &read));
    if (value == nullptr || read == 0) {
      FreePoolBuffer(value);
      return nullptr;
    }
    *size = read;
    return value;
  }
  if (record->size == 0) return nullptr;
  uint8_t* value = nullptr;
  if (EFI_ERROR(ReadVariableByConfig(record, &value, 0, record->size))) {
    FreePoolBuffer(value);
    return nullptr;
  }
  *size = record->size;
  return value;
}

EFI_STATUS WriteSetupVariableToStore(UINTN slot, const void* data, UINTN size) {
  const VARIABLE_RECORD* record = GetVariableRecord(slot);
  if (data == nullptr || record == nullptr) return EFI_INVALID_PARAMETER;
  if ((record->flags & kVariableNotWrittenBack) != 0) return EFI_SUCCESS;
  EFI_STATUS status;
  if (IsPlainNvramVariable(slot, record)) {
    status =
        gRuntimeServices->set_variable(record->name, &record->guid, record->attributes, size, data);
  } else {
    status = WriteVariableByConfig(record, data, size);
  }
  return status;
}

EFI_STATUS WriteSetupVariable(UINTN slot, const void* data, UINTN size) {
  const EFI_STATUS status = WriteSetupVariableToStore(slot, data, size);
  if (EFI_ERROR(status)) return status;
  const VARIABLE_RECORD* record = GetVariableRecord(slot);
  if ((record->flags & kVariableNotWrittenBack) == 0) RefreshCacheEntry(slot);
  return EFI_SUCCESS;
}
