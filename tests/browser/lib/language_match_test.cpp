#include "browser/lib/language_match.h"

#include <gtest/gtest.h>

namespace {

struct Case {
  const char* supported;
  const char* candidate;
  const char* chosen;
};

TEST(LanguageMatch, ChoosesWholeMatchesFirstThenTheLastRegionMatch) {
  const Case cases[] = {
      {"en-US;en-GB", "en-GB", "en-GB"},
      {"en-US;fr-FR", "en", "en-US"},
      {"en-US;en-GB", "en-AU", "en-GB"},
      {"en-US;fr-FR", "fr-FR", "fr-FR"},
      {"en-US;de-DE", "fr-FR", ""},
      {"en-US", "", ""},
      {"", "en-US", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindBestLanguage(c.supported, {c.candidate}), c.chosen)
        << c.candidate << " in " << c.supported;
  }
}

TEST(LanguageMatch, TriesTheCandidatesInOrder) {
  EXPECT_EQ(FindBestLanguage("en-US;de-DE", {"fr-FR", nullptr, "de-DE", "en-US"}), "de-DE");
  EXPECT_EQ(FindBestLanguage("de-DE", {"fr-FR", "en-US", "en-US", "de-DE"}), "de-DE");
}

}  // namespace
