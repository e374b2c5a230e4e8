#include "tests/fake/fake_status_code.h"

#include "tests/fake/violation.h"

FakeStatusCode* FakeStatusCode::current_ = nullptr;

FakeStatusCode::FakeStatusCode(FakeFirmware& firmware) : firmware_(firmware) {
  protocol_.report_status_code = Report;
  current_ = this;
  handle_ = firmware_.protocols().InstallPlatformProtocol(nullptr, kStatusCodeRuntimeProtocolGuid,
                                                          &protocol_);
}

FakeStatusCode::~FakeStatusCode() {
  firmware_.protocols().UninstallProtocolInterface(handle_, &kStatusCodeRuntimeProtocolGuid,
                                                   &protocol_);
  current_ = nullptr;
}

bool FakeStatusCode::Traced(const std::string& text) const {
  for (const std::string& line : lines_) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

EFI_STATUS EFIAPI FakeStatusCode::Report(EFI_STATUS_CODE_TYPE type, EFI_STATUS_CODE_VALUE, uint32_t,
                                         const EFI_GUID*, const EFI_STATUS_CODE_DATA* data) {
  if ((type & EFI_STATUS_CODE_TYPE_MASK) != EFI_DEBUG_CODE || data == nullptr) return EFI_SUCCESS;
  if (data->header_size != sizeof(EFI_STATUS_CODE_DATA) ||
      !(data->type == kStatusCodeDataTypeStringGuid)) {
    ReportViolation("a debug status code without a string record");
    return EFI_INVALID_PARAMETER;
  }
  const auto* string = reinterpret_cast<const EFI_STATUS_CODE_STRING_DATA*>(data);
  if (string->string_type == EfiStringAscii && string->string.ascii != nullptr) {
    current_->lines_.emplace_back(string->string.ascii);
  }
  return EFI_SUCCESS;
}
