#include "browser/lib/status_code_report.h"

#include "browser/lib/firmware_services.h"

namespace {

EFI_STATUS_CODE_PROTOCOL* gStatusCode = nullptr;

}  // namespace

EFI_STATUS ReportStatusCodeValue(EFI_STATUS_CODE_TYPE type, EFI_STATUS_CODE_VALUE value) {
  if (gStatusCode == nullptr) {
    const EFI_STATUS status = gBootServices->locate_protocol(
        &kStatusCodeRuntimeProtocolGuid, nullptr, reinterpret_cast<void**>(&gStatusCode));
    if (EFI_ERROR(status)) {
      gStatusCode = nullptr;
      return status;
    }
  }
  return gStatusCode->report_status_code(type, value, 0, nullptr, nullptr);
}
