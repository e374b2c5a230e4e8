#include "tests/fuzz/fuzz_firmware.h"

#include <cstdlib>

#include "browser/lib/firmware_services.h"

namespace {

EFI_STATUS EFIAPI Allocate(EFI_MEMORY_TYPE, UINTN size, void** buffer) {
  *buffer = std::malloc(size == 0 ? 1 : size);
  return *buffer == nullptr ? EFI_OUT_OF_RESOURCES : EFI_SUCCESS;
}

EFI_STATUS EFIAPI Free(void* buffer) {
  std::free(buffer);
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI LocateProtocol(const EFI_GUID*, void*, void** interface) {
  *interface = nullptr;
  return EFI_NOT_FOUND;
}

// An event is a heap token, so that one never closed shows as a leak.
EFI_STATUS EFIAPI CreateEventEx(uint32_t, EFI_TPL, EFI_EVENT_NOTIFY, const void*, const EFI_GUID*,
                                EFI_EVENT* event) {
  *event = std::malloc(1);
  return *event == nullptr ? EFI_OUT_OF_RESOURCES : EFI_SUCCESS;
}

EFI_STATUS EFIAPI CloseEvent(EFI_EVENT event) {
  std::free(event);
  return EFI_SUCCESS;
}

}  // namespace

void UseFuzzFirmware() {
  static EFI_BOOT_SERVICES boot_services = {};
  boot_services.allocate_pool = Allocate;
  boot_services.free_pool = Free;
  boot_services.locate_protocol = LocateProtocol;
  boot_services.create_event_ex = CreateEventEx;
  boot_services.close_event = CloseEvent;
  gBootServices = &boot_services;
}
