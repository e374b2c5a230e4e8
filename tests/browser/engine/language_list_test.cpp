#include "browser/engine/language_list.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "browser/engine/hii_string.h"
#include "browser/lib/pool.h"
#include "tests/browser/support/engine_test.h"
#include "tests/fake/variables.h"
#include "uefi/global_variable.h"

namespace {

constexpr uint32_t kGlobalAttributes = 0x7;

const std::vector<PACKAGE_STRINGS> kPackages = {
    {"en-US", {{1, u"English"}}},
    {"fr-FR", {{1, u"Fran\u00e7ais"}}},
    {"de-DE", {{1, u"Deutsch"}}},
    {"ja-JP", {{1, u"\u65e5\u672c\u8a9e"}}},
};

struct LanguageCase {
  const char* what;
  const char* variable;        // null: not set
  std::vector<uint8_t> value;  // the bytes stored, exactly
  std::vector<std::u16string> names;
  std::vector<std::string> codes;
};

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

class PlatformLanguages : public EngineTest, public ::testing::WithParamInterface<LanguageCase> {
 protected:
  void TearDown() override {
    FreePlatformLanguages();
    EngineTest::TearDown();
  }
};

TEST_P(PlatformLanguages, SetupOffersEachCodeWithItsOwnName) {
  const LanguageCase& c = GetParam();
  GivenBuiltDriverFile();
  GivenDriverStrings(kPackages);
  ASSERT_EQ(StartEngine(), EFI_SUCCESS);
  if (c.variable != nullptr) {
    const std::string ascii(c.variable);
    const std::u16string name(ascii.begin(), ascii.end());
    firmware().variables().Put(name.c_str(), kGlobalVariableGuid, kGlobalAttributes, c.value);
  }

  LoadPlatformLanguages();

  ASSERT_EQ(gLanguageCount, c.names.size()) << c.what;
  for (UINTN i = 0; i < gLanguageCount; ++i) {
    EXPECT_EQ(std::string(gLanguageList[i].ascii_code), c.codes[i]) << c.what;
    EXPECT_EQ(std::u16string(gLanguageList[i].display_name), c.names[i]) << c.what;
    // The name's token holds the name in every language of the list.
    for (UINTN j = 0; j < gLanguageCount; ++j) {
      const PoolPtr<CHAR16> text(
          GetHiiString(kEngineOwnPackage, gLanguageList[i].name_token, gLanguageList[j].code));
      ASSERT_NE(text, nullptr) << c.what;
      EXPECT_EQ(std::u16string(text.get()), c.names[i]) << c.what;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Codes, PlatformLanguages,
    ::testing::Values(LanguageCase{"three codes",
                                   "PlatformLangCodes",
                                   Bytes(std::string("en-US;fr-FR;de-DE") + '\0'),
                                   {u"English", u"Fran\u00e7ais", u"Deutsch"},
                                   {"en-US", "fr-FR", "de-DE"}},
                      LanguageCase{"empty codes and no terminator",
                                   "PlatformLangCodes",
                                   Bytes(";en-US;;de-DE;"),
                                   {u"English", u"Deutsch"},
                                   {"en-US", "de-DE"}},
                      LanguageCase{"only the platform language",
                                   "PlatformLang",
                                   Bytes(std::string("ja-JP") + '\0'),
                                   {u"\u65e5\u672c\u8a9e"},
                                   {"ja-JP"}},
                      LanguageCase{"neither variable", nullptr, {}, {u"English"}, {"en-US"}}),
    [](const auto& info) {
      std::string name = info.param.what;
      for (char& ch : name) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      return name;
    });

}  // namespace
