#include "browser/engine/setup_data_validation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include "browser/engine/setup_data_records.h"

namespace {

// The setup data that the build made from the driver's table.
std::vector<uint8_t> BuiltSetupData() {
  std::ifstream file(FOYER_SETUP_DATA, std::ios::binary);
  std::vector<uint8_t> setup_data((std::istreambuf_iterator<char>(file)),
                                  std::istreambuf_iterator<char>());
  EXPECT_GT(setup_data.size(), sizeof(SETUP_DATA));
  return setup_data;
}

uint32_t Read32(const std::vector<uint8_t>& image, size_t offset) {
  uint32_t value;
  std::memcpy(&value, image.data() + offset, sizeof(value));
  return value;
}

void Write32(std::vector<uint8_t>& image, size_t offset, uint32_t value) {
  std::memcpy(image.data() + offset, &value, sizeof(value));
}

const SETUP_DATA& Header(const std::vector<uint8_t>& image) {
  return *reinterpret_cast<const SETUP_DATA*>(image.data());
}

size_t FirstPage(const std::vector<uint8_t>& image) {
  return Read32(image, Header(image).page_list_offset + 4);
}

size_t FirstVariableEntry(const std::vector<uint8_t>& image) {
  return Header(image).variable_list_offset + 4;
}

TEST(SetupDataValidation, AcceptsTheBuiltImage) {
  const std::vector<uint8_t> image = BuiltSetupData();
  EXPECT_EQ(ValidateSetupData(image), EFI_SUCCESS);
}

struct Corruption {
  const char* what;
  std::function<void(std::vector<uint8_t>&)> apply;
};

TEST(SetupDataValidation, RefusesImagesThatLeadOutsideThemselves) {
  const Corruption corruptions[] = {
      {"shorter than its header", [](auto& image) { image.resize(0x40); }},
      {"truncated before its last record", [](auto& image) { image.resize(image.size() - 1); }},
      {"screen strings past the end",
       [](auto& image) { Write32(image, 0x28, static_cast<uint32_t>(image.size() - 4)); }},
      {"page list past the end",
       [](auto& image) { Write32(image, 0x2C, static_cast<uint32_t>(image.size())); }},
      {"page count too large",
       [](auto& image) { Write32(image, Header(image).page_list_offset, 0x40000000); }},
      {"page offset past the end",
       [](auto& image) {
         Write32(image, Header(image).page_list_offset + 4, static_cast<uint32_t>(image.size()));
       }},
      {"misaligned page",
       [](auto& image) { Write32(image, Header(image).page_list_offset + 4, 0x44 + 2); }},
      {"page names a missing form set",
       [](auto& image) { image[FirstPage(image) + offsetof(PAGE_RECORD, formset_index)] = 9; }},
      {"page control count too large",
       [](auto& image) {
         Write32(image, FirstPage(image) + offsetof(PAGE_RECORD, control_count), 0x01000000);
       }},
      {"control past the end",
       [](auto& image) {
         Write32(image, FirstPage(image) + sizeof(PAGE_RECORD),
                 static_cast<uint32_t>(image.size()));
       }},
      {"control default area past the end",
       [](auto& image) {
         const size_t control = Header(image).control_area_offset;
         image[control + offsetof(CONTROL_RECORD, default_count)] = 0xFF;
         image[control + offsetof(CONTROL_RECORD, default_width) + 1] = 0xFF;
       }},
      {"control names a missing variable",
       [](auto& image) {
         Write32(image, Header(image).control_area_offset + offsetof(CONTROL_RECORD, variable_slot),
                 0xFFFF);
       }},
      {"empty variable list",
       [](auto& image) { Write32(image, Header(image).variable_list_offset, 0); }},
      {"variable count too large",
       [](auto& image) { Write32(image, Header(image).variable_list_offset, 0x3FFFFFFF); }},
      {"variable record past the end",
       [](auto& image) {
         Write32(image, FirstVariableEntry(image), static_cast<uint32_t>(image.size()));
       }},
      {"keyed list count too large",
       [](auto& image) { Write32(image, Header(image).variable_keyed_list_offset, 0x10000); }},
      {"form-set list past the end",
       [](auto& image) { Write32(image, 0x40, static_cast<uint32_t>(image.size()) - 2); }},
      {"package-length table after the keyed list",
       [](auto& image) { Write32(image, 0x38, Header(image).variable_keyed_list_offset + 8); }},
      {"package-length table shorter than the form sets",
       [](auto& image) { Write32(image, 0x38, Header(image).variable_keyed_list_offset); }},
  };
  for (const Corruption& corruption : corruptions) {
    std::vector<uint8_t> image = BuiltSetupData();
    corruption.apply(image);
    EXPECT_EQ(ValidateSetupData(image), EFI_VOLUME_CORRUPTED) << corruption.what;
  }
}

}  // namespace
