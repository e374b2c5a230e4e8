// The board builds the firmware-volume files that the product asks for by name: the fonts of its
// font table are the product's three, in its load order.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/fake/guid_text.h"
#include "uefi/board_contract.h"

namespace {

std::vector<std::string> FontTableGuids() {
  std::ifstream table(FOYER_FONT_TABLE);
  std::vector<std::string> guids;
  std::string line;
  while (std::getline(table, line)) {
    std::istringstream words(line);
    std::string kind;
    std::string guid;
    if (words >> kind >> guid && kind == "font") guids.push_back(guid);
  }
  return guids;
}

TEST(BoardFiles, TheFontTableBuildsTheFontsTheProductLoads) {
  std::vector<std::string> expected;
  for (const EFI_GUID& font : kFontFileGuids) expected.push_back(GuidText(font));
  EXPECT_EQ(FontTableGuids(), expected);
}

}  // namespace
