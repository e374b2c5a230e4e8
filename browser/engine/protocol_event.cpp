#include "browser/engine/protocol_event.h"

#include "browser/lib/firmware_services.h"
#include "uefi/unicode_collation.h"

EFI_STATUS SignalProtocolEvent(const EFI_GUID& event) {
  EFI_HANDLE handle = nullptr;
  if (!EFI_ERROR(gBootServices->install_protocol_interface(&handle, &event, EFI_NATIVE_INTERFACE,
                                                           nullptr))) {
    gBootServices->uninstall_protocol_interface(handle, &event, nullptr);
  }
  return EFI_SUCCESS;
}

EFI_STATUS LocateUnicodeCollation(void** collation) {
  const EFI_STATUS status =
      gBootServices->locate_protocol(&kUnicodeCollation2ProtocolGuid, nullptr, collation);
  if (!EFI_ERROR(status)) return status;
  return gBootServices->locate_protocol(&kUnicodeCollationProtocolGuid, nullptr, collation);
}
