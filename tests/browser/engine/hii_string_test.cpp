#include "browser/engine/hii_string.h"

#include <gtest/gtest.h>

#include <string>

#include "browser/engine/language_list.h"
#include "browser/engine/string_display_width.h"
#include "browser/lib/pool.h"
#include "tests/browser/support/engine_test.h"
#include "tests/fake/hii_font.h"
#include "tests/fake/variables.h"
#include "uefi/global_variable.h"

namespace {

constexpr uint16_t kSaveToken = 2;
constexpr uint16_t kEnglishOnlyToken = 3;
constexpr uint32_t kPlatformLangAttributes = 0x7;

const PACKAGE_STRINGS kEnglish = {"en-US", {{1, u"English"}, {2, u"Save"}, {3, u"Exit"}}};
const PACKAGE_STRINGS kFrench = {"fr-FR", {{1, u"Fran\u00e7ais"}, {2, u"Enregistrer"}}};
const PACKAGE_STRINGS kGerman = {"de-DE", {{1, u"Deutsch"}, {2, u"Speichern"}}};

class HiiStringTest : public EngineTest {
 protected:
  void GivenPlatformLanguage(const std::string& code) {
    std::vector<uint8_t> value(code.begin(), code.end());
    value.push_back(0);
    firmware().variables().Put(kPlatformLangVariable, kGlobalVariableGuid, kPlatformLangAttributes,
                               value);
  }

  std::u16string EngineString(uint16_t token) {
    CHAR16* text = GetHiiString(kEngineOwnPackage, token, nullptr);
    if (text == nullptr) return u"(none)";
    std::u16string result = text;
    FreePoolBuffer(text);
    return result;
  }

  void Start(const std::vector<PACKAGE_STRINGS>& packages) {
    GivenBuiltDriverFile();
    GivenDriverStrings(packages);
    ASSERT_EQ(StartEngine(), EFI_SUCCESS);
  }
};

struct LanguageCase {
  const char* what;
  std::vector<PACKAGE_STRINGS> packages;
  std::u16string expected;
};

class PlatformLanguageChoice : public HiiStringTest,
                               public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(PlatformLanguageChoice, FrenchPlatformGetsTheBestLanguageOfThePackage) {
  GivenPlatformLanguage("fr-FR");
  Start(GetParam().packages);
  EXPECT_EQ(EngineString(kSaveToken), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Packages, PlatformLanguageChoice,
    ::testing::Values(LanguageCase{"EnglishAndFrench", {kEnglish, kFrench}, u"Enregistrer"},
                      LanguageCase{"EnglishAndGerman", {kEnglish, kGerman}, u"Save"},
                      LanguageCase{"GermanAlone", {kGerman}, u"Speichern"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(HiiStringTest, AStringMissingInThePlatformLanguageComesInEnglish) {
  GivenPlatformLanguage("fr-FR");
  Start({kFrench, kEnglish});
  EXPECT_EQ(EngineString(kEnglishOnlyToken), u"Exit");
  EXPECT_EQ(EngineString(99), u"(none)");
}

TEST_F(HiiStringTest, AnOverlongPlatformLanguageIsCutAndTerminated) {
  GivenPlatformLanguage(std::string(100, 'x'));
  Start({kEnglish});
  EXPECT_EQ(EngineString(kSaveToken), u"Save");
  EXPECT_EQ(gPlatformLanguage[kPlatformLanguageBytes - 1], 0);
  EXPECT_EQ(std::string(gPlatformLanguage), std::string(kPlatformLanguageBytes - 1, 'x'));
}

TEST_F(HiiStringTest, NewStringsGoIntoEveryPlatformLanguageUnderOneToken) {
  Start({kEnglish, kFrench, kGerman});
  CHAR16 en[] = u"en-US";
  CHAR16 fr[] = u"fr-FR";
  CHAR16 de[] = u"de-DE";
  LANGUAGE_ENTRY languages[] = {
      {nullptr, en, nullptr, 0}, {nullptr, fr, nullptr, 0}, {nullptr, de, nullptr, 0}};
  gLanguageList = languages;
  gLanguageCount = std::size(languages);

  const EFI_STRING_ID token = AddOrUpdateString(kEngineOwnPackage, u"Boot Menu");
  ASSERT_NE(token, kStringWriteFailed);
  for (const CHAR16* language : {en, fr, de}) {
    CHAR16* text = GetHiiString(kEngineOwnPackage, token, language);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::u16string(text), u"Boot Menu");
    FreePoolBuffer(text);
  }
  gLanguageList = nullptr;
  gLanguageCount = 0;
}

TEST_F(HiiStringTest, DisplayWidthCountsNarrowCellsAndGoesOnPastMissingGlyphs) {
  Start({kEnglish});
  EXPECT_EQ(GetStringDisplayWidth(u"abc"), 3 * kUnitsPerNarrowCell);
  EXPECT_EQ(GetStringDisplayWidth(nullptr), 0u);
  // A character without a glyph is measured as a space.
  firmware().hii_font().RemoveGlyph(u'q');
  EXPECT_EQ(GetStringDisplayWidth(u"aqa"), 3 * kUnitsPerNarrowCell);
  // Without a space either, it still takes one narrow cell.
  FreeGlyphWidthCache();
  firmware().hii_font().RemoveGlyph(u' ');
  EXPECT_EQ(GetStringDisplayWidth(u"aqa"), 3 * kUnitsPerNarrowCell);
  FreeGlyphWidthCache();
}

}  // namespace
