#include "netupdate/clients/service_child.h"

#include "browser/lib/firmware_services.h"
#include "netupdate/clients/net_debug.h"

EFI_STATUS OpenServiceChild(EFI_HANDLE device_handle, const EFI_GUID& binding_guid,
                            const EFI_GUID& protocol_guid, EFI_HANDLE image_handle,
                            const SERVICE_CHILD_TRACE& trace, SERVICE_CHILD* child) {
  NetDebugPrint(kNetDebugInfo, trace.locate);
  EFI_STATUS status = gBootServices->open_protocol(
      device_handle, &binding_guid, reinterpret_cast<void**>(&child->service_binding), image_handle,
      device_handle, EFI_OPEN_PROTOCOL_GET_PROTOCOL);
  if (EFI_ERROR(status)) {
    NetDebugPrint(kNetDebugError, trace.locate_failed);
    return status;
  }
  NetDebugPrint(kNetDebugInfo, trace.create);
  status = child->service_binding->create_child(child->service_binding, &child->child_handle);
  if (EFI_ERROR(status)) {
    child->child_handle = nullptr;
    NetDebugPrint(kNetDebugError, trace.create_failed);
    return status;
  }
  NetDebugPrint(kNetDebugInfo, trace.open);
  status =
      gBootServices->open_protocol(child->child_handle, &protocol_guid, &child->protocol,
                                   image_handle, child->child_handle, EFI_OPEN_PROTOCOL_BY_DRIVER);
  if (EFI_ERROR(status)) {
    child->protocol = nullptr;
    NetDebugPrint(kNetDebugError, trace.open_failed, status);
  }
  return status;
}
