// The variable store of the fake firmware, with the standard's rules for GetVariable,
// SetVariable and GetNextVariableName: deletion by a size of 0, refusal of changed attributes,
// appends, sizes. Any write can be made to fail, and every write is logged.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "uefi/system_table.h"

class FakeEvents;

class FakeVariableStore {
 public:
  // The largest variable the reference board's store takes, header and name included.
  static constexpr size_t kMaxVariableSize = 33732;
  static constexpr size_t kStoreSize = 256 * 1024;

  struct VARIABLE {
    std::u16string name;
    EFI_GUID guid;
    uint32_t attributes;
    std::vector<uint8_t> data;
  };
  struct WRITE {
    std::u16string name;
    EFI_GUID guid;
    uint32_t attributes;
    std::vector<uint8_t> data;
    EFI_STATUS status;
  };

  explicit FakeVariableStore(FakeEvents& events) : events_(events) {}

  EFI_STATUS GetVariable(const CHAR16* name, const EFI_GUID* guid, uint32_t* attributes,
                         UINTN* data_size, void* data);
  EFI_STATUS GetNextVariableName(UINTN* name_size, CHAR16* name, EFI_GUID* guid);
  EFI_STATUS SetVariable(const CHAR16* name, const EFI_GUID* guid, uint32_t attributes,
                         UINTN data_size, const void* data);
  EFI_STATUS QueryVariableInfo(uint32_t attributes, uint64_t* maximum_storage,
                               uint64_t* remaining_storage, uint64_t* maximum_size);

  // For tests: what the store holds, set without the driver's rules.
  void Put(const std::u16string& name, const EFI_GUID& guid, uint32_t attributes,
           std::vector<uint8_t> data);
  const VARIABLE* Find(const std::u16string& name, const EFI_GUID& guid) const;
  const std::vector<VARIABLE>& All() const { return variables_; }
  // Makes the n-th SetVariable from now fail with `status` (1 is the next one).
  void FailNthWrite(uint64_t n, EFI_STATUS status = EFI_DEVICE_ERROR);
  // A variable the platform write-protects: SetVariable answers EFI_WRITE_PROTECTED.
  void Protect(const std::u16string& name, const EFI_GUID& guid);
  const std::vector<WRITE>& Writes() const { return writes_; }

 private:
  EFI_STATUS Write(const std::u16string& name, const EFI_GUID& guid, uint32_t attributes,
                   const uint8_t* data, size_t size);
  size_t UsedBytes() const;

  FakeEvents& events_;
  std::vector<VARIABLE> variables_;
  std::vector<std::pair<std::u16string, EFI_GUID>> protected_;
  std::vector<WRITE> writes_;
  uint64_t write_count_ = 0;
  uint64_t fail_at_ = 0;
  EFI_STATUS fail_status_ = EFI_DEVICE_ERROR;
};
