#include "browser/variables/setup_service_protocol.h"

#include "browser/lib/firmware_services.h"

SETUP_SERVICE_PROTOCOL* SetupServiceProtocol() {
  void* interface = nullptr;
  if (EFI_ERROR(gBootServices->locate_protocol(&kSetupServiceProtocolGuid, nullptr, &interface))) {
    return nullptr;
  }
  return static_cast<SETUP_SERVICE_PROTOCOL*>(interface);
}

uint8_t* FindCachedVariableThroughService(const CHAR16* name, const EFI_GUID* guid, UINTN* size) {
  SETUP_SERVICE_PROTOCOL* service = SetupServiceProtocol();
  void* buffer = nullptr;
  if (service == nullptr || service->find_variable_by_name == nullptr ||
      EFI_ERROR(service->find_variable_by_name(name, guid, &buffer, size))) {
    return nullptr;
  }
  return static_cast<uint8_t*>(buffer);
}
