#include "tests/browser/support/engine_test.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include "browser/engine/setup_browser_entry.h"
#include "browser/engine/setup_data.h"
#include "browser/engine/setup_data_records.h"
#include "tests/fake/ffs_builder.h"
#include "tests/fake/guid_text.h"
#include "tests/fake/hii_database.h"
#include "tests/fake/hii_package_builder.h"

namespace {

constexpr EFI_GUID kDriverPackageListGuid = {
    0x5B1E04C8, 0x1E39, 0x4C42, {0x9D, 0x0A, 0x7A, 0x0F, 0x58, 0x8C, 0x3D, 0x21}};

}  // namespace

std::vector<uint8_t> EngineTest::BuiltSetupData() {
  std::ifstream file(FOYER_SETUP_DATA, std::ios::binary);
  std::vector<uint8_t> setup_data((std::istreambuf_iterator<char>(file)),
                                  std::istreambuf_iterator<char>());
  EXPECT_GT(setup_data.size(), sizeof(SETUP_DATA));
  return setup_data;
}

std::vector<uint8_t> EngineTest::SetupDataSection(const std::vector<uint8_t>& setup_data) {
  return FreeformSection(kSetupDataSectionGuid, setup_data);
}

void EngineTest::GivenDriverFile(const std::vector<std::vector<uint8_t>>& sections) {
  firmware().AddDriverFile(sections);
}

void EngineTest::GivenBuiltDriverFile() { GivenDriverFile({SetupDataSection(BuiltSetupData())}); }

void EngineTest::GivenDriverStrings(const std::vector<PACKAGE_STRINGS>& packages) {
  std::vector<std::vector<uint8_t>> built;
  for (const PACKAGE_STRINGS& package : packages) {
    STRING_PACKAGE strings;
    strings.language = package.language;
    for (const auto& [token, text] : package.strings) strings.strings[token] = text;
    built.push_back(BuildStringPackage(strings));
  }
  firmware().SetDriverPackageList(BuildPackageList(kDriverPackageListGuid, built));
}

EFI_STATUS EngineTest::StartEngine() {
  return SetupBrowserEntry(firmware().DriverImage(), SystemTable());
}

void EngineTest::ExpectNothingLeftBehind() {
  for (const auto& left : firmware().DriverProtocols()) {
    ADD_FAILURE() << "a protocol stayed installed: " << GuidText(left.guid);
  }
  EXPECT_TRUE(firmware().hii_database().Lists().empty()) << "the string package stayed";
  EXPECT_EQ(gSetupTables.base, nullptr);
  ExpectNothingLeaked();
}
