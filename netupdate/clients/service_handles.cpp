#include "netupdate/clients/service_handles.h"

#include "browser/lib/firmware_services.h"
#include "netupdate/clients/net_debug.h"

EFI_STATUS LocateServiceHandles(const EFI_GUID& service, const CHAR16* trace, UINTN* count,
                                EFI_HANDLE** handles) {
  if (count == nullptr || handles == nullptr) return EFI_INVALID_PARAMETER;
  const EFI_STATUS status =
      gBootServices->locate_handle_buffer(ByProtocol, &service, nullptr, count, handles);
  if (EFI_ERROR(status)) NetDebugPrint(kNetDebugError, trace, status);
  return status;
}
