#include "browser/engine/config_actions.h"

#include "browser/engine/driver_call.h"
#include "browser/engine/dynamic_forms.h"
#include "browser/engine/hii_protocols.h"
#include "browser/engine/hii_string.h"
#include "browser/engine/ifr_opcode.h"
#include "browser/lib/firmware_services.h"
#include "browser/lib/pool.h"
#include "uefi/hii_config_access.h"

EFI_STATUS RouteActionConfig(const CONTROL_RECORD* control) {
  const auto* op = reinterpret_cast<const uint8_t*>(control->question_opcode);
  if (op == nullptr) return EFI_UNSUPPORTED;
  if (IfrOpCode(op) != EFI_IFR_ACTION_OP || IfrLength(op) != sizeof(EFI_IFR_ACTION)) {
    return EFI_SUCCESS;
  }
  const EFI_STRING_ID token = IfrU16(op, offsetof(EFI_IFR_ACTION, question_config));
  const auto handle = reinterpret_cast<EFI_HII_HANDLE>(control->hii_handle);
  const PoolPtr<CHAR16> config(token == 0 ? nullptr : GetHiiString(handle, token, nullptr));
  if (config == nullptr || config.get()[0] == 0) return EFI_SUCCESS;
  if (gHiiConfigRouting == nullptr) return EFI_NOT_READY;
  DriverCallScope call(handle);
  CHAR16* progress = nullptr;
  return gHiiConfigRouting->route_config(gHiiConfigRouting, config.get(), &progress);
}

EFI_STATUS CallConfigAccessChanged(EFI_HII_HANDLE handle, EFI_QUESTION_ID question_id,
                                   uint64_t value) {
  if (gHiiDatabase == nullptr) return EFI_NOT_READY;
  EFI_HANDLE driver = nullptr;
  EFI_STATUS status = gHiiDatabase->get_package_list_handle(gHiiDatabase, handle, &driver);
  if (EFI_ERROR(status)) return status;
  EFI_HII_CONFIG_ACCESS_PROTOCOL* access = nullptr;
  status = gBootServices->handle_protocol(driver, &kHiiConfigAccessProtocolGuid,
                                          reinterpret_cast<void**>(&access));
  if (EFI_ERROR(status)) return status;
  EFI_IFR_TYPE_VALUE typed = {};
  typed.u64 = value;
  EFI_BROWSER_ACTION_REQUEST request = EFI_BROWSER_ACTION_REQUEST_NONE;
  {
    const DriverCallScope call(handle);
    status = access->callback(access, EFI_BROWSER_ACTION_CHANGED, question_id,
                              EFI_IFR_TYPE_NUM_SIZE_64, &typed, &request);
  }
  // The driver may have changed its forms while it was called.
  RefreshAfterCallback();
  return status;
}
