// A test of parsed forms on the fake firmware: a driver on a handle of its own with a device
// path, a configuration access that serves a 16-byte buffer store, and a package list with the
// form set's strings; the parse of a package written with the IFR builder into the engine's
// tables, after the setup data's own variables.
#pragma once

#include <string>
#include <vector>

#include "browser/engine/setup_data_records.h"
#include "browser/variables/variable_cache.h"
#include "tests/fake/firmware_test.h"
#include "tests/fake/hii_package_builder.h"
#include "uefi/hii_config_access.h"

class FormsFixture : public FirmwareTest {
 public:
  // The driver's Callback: what it was called with, and what it answers.
  struct DRIVER_CALLBACKS {
    struct CALL {
      EFI_BROWSER_ACTION action;
      EFI_QUESTION_ID question;
      uint64_t value;
    };
    std::vector<CALL> calls;
    EFI_STATUS changing_answer = EFI_UNSUPPORTED;
    EFI_STATUS other_answer = EFI_UNSUPPORTED;
  };

  static constexpr EFI_GUID kFormSetGuid = {0x11111111, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 8}};
  static constexpr EFI_GUID kStoreGuid = {0x44444444, 0x5555, 0x6666, {8, 7, 6, 5, 4, 3, 2, 1}};
  // Variables that the setup data brings before any form set's: the form set's stores get
  // slots past the fixed ones that are always plain NVRAM variables.
  static constexpr UINTN kPlatformVariables = 60;

 protected:
  void SetUp() override;
  void TearDown() override;

  // Strings of the form set's package list ("en-US"), registered before the parse.
  virtual std::map<EFI_STRING_ID, std::u16string> Strings() const { return {}; }
  // Strings of other languages of the same package list.
  virtual std::vector<STRING_PACKAGE> MoreStrings() const { return {}; }

  void Parse(const std::vector<uint8_t>& package);
  CONTROL_RECORD* Control(UINTN page, UINTN index);
  // The byte of the parsed package at `position` (a builder's Position()).
  const uint8_t* At(size_t position) const { return package_.data() + position; }

  std::vector<uint8_t> store_ = std::vector<uint8_t>(16, 0);  // the driver's buffer store
  DRIVER_CALLBACKS callbacks_;
  EFI_HII_HANDLE hii_ = nullptr;

 private:
  EFI_HII_CONFIG_ACCESS_PROTOCOL access_{};
  std::vector<uint8_t> path_;
  EFI_HANDLE driver_ = nullptr;
  std::vector<uint8_t> package_;
  std::vector<VARIABLE_CACHE_ENTRY> cache_;
};
