/*
 * Holds the shared firmware pointers, which stay null until KeepFirmwareServices fills them.
 */
#include "browser/lib/firmware_services.h"

EFI_HANDLE gImageHandle = nullptr;
EFI_SYSTEM_TABLE* gSystemTable = nullptr;
EFI_BOOT_SERVICES* gBootServices = nullptr;
EFI_RUNTIME_SERVICES* gRuntimeServices = nullptr;

void KeepFirmwareServices(EFI_HANDLE image_handle, EFI_SYSTEM_TABLE* system_table) {
  if (gImageHandle == nullptr) gImageHandle = image_handle;
  // The first system table wins; a null one leaves the place open for a later call.
  if (gSystemTable != nullptr || system_table == nullptr) return;
  gSystemTable = system_table;
  gBootServices = system_table->boot_services;
  gRuntimeServices = system_table->runtime_services;
}
