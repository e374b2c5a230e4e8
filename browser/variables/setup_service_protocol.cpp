#include "browser/variables/setup_service_protocol.h"

#include "browser/engine/setup_data.h"
#include "browser/lib/firmware_services.h"
#include "browser/lib/wide_string.h"
#include "browser/variables/variable_cache.h"

EFI_STATUS EFIAPI FindVariableByName(const CHAR16* name, const EFI_GUID* guid, uint8_t** buffer,
                                     UINTN* size) {
  if (name == nullptr || guid == nullptr || buffer == nullptr || size == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  for (UINTN slot = 0; slot < VariableCount(); ++slot) {
    const VARIABLE_RECORD* record = GetVariableRecord(slot);
    if (record == nullptr || !(record->guid == *guid) ||
        CompareStringN(record->name, name, kVariableNameCharacters) != 0) {
      continue;
    }
    UINTN cached_size = 0;
    uint8_t* cached = GetCachedVariable(slot, &cached_size);
    if (cached == nullptr) return EFI_NOT_FOUND;
    *buffer = cached;
    *size = cached_size;
    return EFI_SUCCESS;
  }
  return EFI_NOT_FOUND;
}

uint8_t* FindCachedVariableThroughService(const CHAR16* name, const EFI_GUID* guid, UINTN* size) {
  void* interface = nullptr;
  if (EFI_ERROR(gBootServices->locate_protocol(&kSetupServiceProtocolGuid, nullptr, &interface)) ||
      interface == nullptr) {
    return nullptr;
  }
  auto* service = static_cast<SETUP_SERVICE_PROTOCOL*>(interface);
  uint8_t* buffer = nullptr;
  if (service->find_variable_by_name == nullptr ||
      EFI_ERROR(service->find_variable_by_name(name, guid, &buffer, size))) {
    return nullptr;
  }
  return buffer;
}
