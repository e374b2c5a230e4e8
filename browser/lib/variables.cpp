#include "browser/lib/variables.h"

#include "browser/lib/firmware_services.h"
#include "browser/lib/pool.h"

EFI_STATUS GetVariableWithRealloc(const CHAR16* name, const EFI_GUID* guid, uint32_t* attributes,
                                  UINTN* size, void** buffer) {
  if (size == nullptr || buffer == nullptr) return EFI_INVALID_PARAMETER;
  if (*buffer == nullptr) *size = 0;
  EFI_STATUS status = gRuntimeServices->get_variable(name, guid, attributes, size, *buffer);
  if (status != EFI_BUFFER_TOO_SMALL) return status;
  FreeAndNull(buffer);
  *buffer = AllocatePoolBuffer(*size);
  if (*buffer == nullptr) return EFI_OUT_OF_RESOURCES;
  return gRuntimeServices->get_variable(name, guid, attributes, size, *buffer);
}

void* ReadNvramVariable(const CHAR16* name, const EFI_GUID* guid, uint32_t* attributes,
                        UINTN* size) {
  UINTN needed = 0;
  if (gRuntimeServices->get_variable(name, guid, attributes, &needed, nullptr) !=
      EFI_BUFFER_TOO_SMALL) {
    return nullptr;
  }
  void* buffer = AllocZeroedBuffer(needed + 1);
  if (buffer == nullptr) return nullptr;
  if (EFI_ERROR(gRuntimeServices->get_variable(name, guid, attributes, &needed, buffer))) {
    FreePoolBuffer(buffer);
    return nullptr;
  }
  if (size != nullptr) *size = needed;
  return buffer;
}
