#include "browser/variables/setup_service_protocol.h"

#include "browser/lib/firmware_services.h"

uint8_t* FindCachedVariableThroughService(const CHAR16* name, const EFI_GUID* guid, UINTN* size) {
  void* interface = nullptr;
  if (EFI_ERROR(gBootServices->locate_protocol(&kSetupServiceProtocolGuid, nullptr, &interface)) ||
      interface == nullptr) {
    return nullptr;
  }
  auto* service = static_cast<SETUP_SERVICE_PROTOCOL*>(interface);
  void* buffer = nullptr;
  if (service->find_variable_by_name == nullptr ||
      EFI_ERROR(service->find_variable_by_name(name, guid, &buffer, size))) {
    return nullptr;
  }
  return static_cast<uint8_t*>(buffer);
}
