#include "tests/fake/status_code.h"

#include "tests/fake/fake_firmware.h"

namespace {

constexpr size_t kLongestText = 4096;

EFI_STATUS EFIAPI ReportStatusCode(EFI_STATUS_CODE_TYPE type, EFI_STATUS_CODE_VALUE value,
                                   uint32_t instance, const EFI_GUID*,
                                   const EFI_STATUS_CODE_DATA* data) {
  return FakeFirmware::Current().status_code().Report(type, value, instance, data);
}

}  // namespace

FakeStatusCode::FakeStatusCode() : protocol_{ReportStatusCode} {}

EFI_STATUS FakeStatusCode::Report(EFI_STATUS_CODE_TYPE type, EFI_STATUS_CODE_VALUE value,
                                  uint32_t instance, const EFI_STATUS_CODE_DATA* data) {
  REPORT report{type, value, instance, {}, {}};
  if (data != nullptr) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(data) + data->header_size;
    report.data.assign(bytes, bytes + data->size);
    if (data->type == kStatusCodeDataTypeStringGuid) {
      const auto* string = reinterpret_cast<const EFI_STATUS_CODE_STRING_DATA*>(data);
      for (size_t i = 0; i < kLongestText; ++i) {
        const char16_t c = string->string_type == EfiStringAscii     ? string->string.ascii[i]
                           : string->string_type == EfiStringUnicode ? string->string.unicode[i]
                                                                     : 0;
        if (c == 0) break;
        report.text.push_back(c < 0x80 ? static_cast<char>(c) : '?');
      }
    }
  }
  reports_.push_back(std::move(report));
  return EFI_SUCCESS;
}
