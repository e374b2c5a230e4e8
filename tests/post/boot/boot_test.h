// A test of the boot-option model and launch on the fake firmware: the engine started with the
// built setup data, a collation protocol, and helpers that write load and key options as an
// operating system would.
#pragma once

#include <string>
#include <vector>

#include "tests/browser/support/engine_test.h"
#include "uefi/unicode_collation.h"

class BootTest : public EngineTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Boot#### (or Driver####) with this description, path and optional data.
  static std::vector<uint8_t> LoadOption(uint32_t attributes, const std::u16string& description,
                                         const std::vector<uint8_t>& path,
                                         const std::vector<uint8_t>& optional_data = {});
  void PutBootOption(uint16_t number, uint32_t attributes, const std::u16string& description,
                     const std::vector<uint8_t>& path,
                     const std::vector<uint8_t>& optional_data = {});
  void PutOrder(const std::vector<uint16_t>& order);
  std::vector<uint16_t> StoredOrder() const;
  std::vector<uint8_t> StoredVariable(const std::u16string& name) const;
  uint16_t StoredU16(const std::u16string& name, const EFI_GUID& guid) const;

  // A path that loads through the fake's image script: a file on a vendor device.
  static std::vector<uint8_t> FilePathFor(const std::u16string& file);

  EFI_UNICODE_COLLATION_PROTOCOL collation_{};
};
