// A test of the engine on the fake firmware: the driver's file with the setup data that the
// build made, the driver's string package, and the engine's entry.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tests/fake/firmware_test.h"
#include "uefi/base.h"

struct PACKAGE_STRINGS {
  std::string language;
  std::vector<std::pair<uint16_t, std::u16string>> strings;
};

class EngineTest : public FirmwareTest {
 protected:
  // The setup data that the build made from the driver's table.
  static std::vector<uint8_t> BuiltSetupData();
  static std::vector<uint8_t> SetupDataSection(const std::vector<uint8_t>& setup_data);

  // The driver's file holds these sections.
  void GivenDriverFile(const std::vector<std::vector<uint8_t>>& sections);
  // The driver's file holds the built setup data.
  void GivenBuiltDriverFile();
  // The driver's package list holds one string package per language.
  void GivenDriverStrings(const std::vector<PACKAGE_STRINGS>& packages);

  EFI_STATUS StartEngine();

  // No protocol, event, pool block or package list of the driver is left.
  void ExpectNothingLeftBehind();
};
