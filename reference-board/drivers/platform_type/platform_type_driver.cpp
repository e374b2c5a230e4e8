// The board's platform-type driver: tells the product what kind of board this is. The reference
// board is type 0, so the product touches no memory-controller register on it.
#include "platform/runtime.h"
#include "uefi/platform_type.h"
#include "uefi/system_table.h"

namespace {

constexpr uint32_t kBoardRevision = 1;
constexpr uint8_t kReferenceBoardType = 0;

EFI_STATUS EFIAPI GetRevision(const PLATFORM_TYPE_PROTOCOL* self, uint32_t* revision) {
  if (revision == nullptr) return EFI_INVALID_PARAMETER;
  *revision = kBoardRevision;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI Query(const PLATFORM_TYPE_PROTOCOL* self, uint32_t selector, uint8_t* value) {
  if (value == nullptr) return EFI_INVALID_PARAMETER;
  if (selector != kPlatformTypeSelector) return EFI_UNSUPPORTED;
  *value = kReferenceBoardType;
  return EFI_SUCCESS;
}

PLATFORM_TYPE_PROTOCOL gPlatformType = {GetRevision, Query};

}  // namespace

extern "C" EFI_STATUS EFIAPI efi_main(EFI_HANDLE image, EFI_SYSTEM_TABLE* system_table) {
  SetRuntimeBootServices(system_table->boot_services);
  RunLibraryConstructors();
  EFI_HANDLE handle = nullptr;
  return system_table->boot_services->install_protocol_interface(
      &handle, &kPlatformTypeProtocolGuid, EFI_NATIVE_INTERFACE, &gPlatformType);
}
