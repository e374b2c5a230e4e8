// The status-code protocol of the fake firmware: every report is kept, with the text of a
// string or debug record, so a test reads what the driver traced.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "uefi/status_code.h"

class FakeStatusCode {
 public:
  struct REPORT {
    EFI_STATUS_CODE_TYPE type;
    EFI_STATUS_CODE_VALUE value;
    uint32_t instance;
    std::vector<uint8_t> data;  // The record after its header.
    std::string text;           // Of an ASCII or UTF-16 string record.
  };

  FakeStatusCode();
  EFI_STATUS_CODE_PROTOCOL* Protocol() { return &protocol_; }
  const std::vector<REPORT>& Reports() const { return reports_; }

  EFI_STATUS Report(EFI_STATUS_CODE_TYPE type, EFI_STATUS_CODE_VALUE value, uint32_t instance,
                    const EFI_STATUS_CODE_DATA* data);

 private:
  EFI_STATUS_CODE_PROTOCOL protocol_;
  std::vector<REPORT> reports_;
};
