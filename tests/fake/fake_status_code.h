// A status-code protocol of the fake firmware that keeps the debug strings it is given, so a test
// reads the driver's trace.
#pragma once

#include <string>
#include <vector>

#include "tests/fake/bound_protocol.h"
#include "tests/fake/fake_firmware.h"
#include "uefi/status_code.h"

class FakeStatusCode {
 public:
  explicit FakeStatusCode(FakeFirmware& firmware);
  // Takes the protocol away again, so that later reports find none.
  ~FakeStatusCode();
  FakeStatusCode(const FakeStatusCode&) = delete;
  FakeStatusCode& operator=(const FakeStatusCode&) = delete;
  const std::vector<std::string>& DebugLines() const { return lines_; }
  // True when any line contains `text`.
  bool Traced(const std::string& text) const;

 private:
  static EFI_STATUS EFIAPI Report(EFI_STATUS_CODE_TYPE type, EFI_STATUS_CODE_VALUE value,
                                  uint32_t instance, const EFI_GUID* caller,
                                  const EFI_STATUS_CODE_DATA* data);
  static FakeStatusCode* current_;

  FakeFirmware& firmware_;
  EFI_HANDLE handle_ = nullptr;
  EFI_STATUS_CODE_RUNTIME_PROTOCOL protocol_;
  std::vector<std::string> lines_;
};
