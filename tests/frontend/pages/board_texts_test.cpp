// What the reference board's pages say as a person reads them: the Main page, the QX page's
// information line and the flash tool name one model, one version and one date, the build
// settings' own.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "browser/engine/build_settings.h"
#include "browser/engine/hii_string.h"
#include "browser/lib/pool.h"
#include "browser/string_tokens.h"
#include "frontend/tools/flash_settings.h"
#include "tests/frontend/support/board_scenario.h"

namespace {

using testing::Contains;

std::u16string Wide(const char* text) { return std::u16string(text, text + strlen(text)); }

class BoardIdentity : public BoardScenario {
 protected:
  void SetUp() override { SetUpBoard(/*qx_mode=*/false); }
};

TEST_F(BoardIdentity, TheMainPageShowsTheModelVersionAndDateOfTheBuildSettings) {
  std::vector<std::u16string> texts;
  RunSetup({[&] { texts = ShownTexts(); }});
  EXPECT_THAT(texts, Contains(Wide(gBuildSettings->board_model)));
  EXPECT_THAT(texts,
              Contains(Wide(gFlashSettings.version_major) + Wide(gFlashSettings.version_minor)));
  EXPECT_THAT(texts, Contains(Wide(gFlashSettings.date)));
}

// The boxes that name a string of the driver's own package by its number say something in
// every language: the refusal to submit, the shell under Secure Boot and the line limit.
TEST_F(BoardIdentity, TheProductsOwnMessagesHaveWordsInEveryLanguage) {
  const char16_t* const languages[] = {u"en-US", u"fr-FR", u"zh-cht", u"chs",  u"ja-JP",
                                       u"de-DE", u"es-ES", u"ru-RU",  u"ko-KR"};
  for (const uint16_t token :
       {kStrSubmitError, kStrSecureBootShellText, kStrLineLimitTitle, kStrLineLimitText}) {
    for (const char16_t* language : languages) {
      CHAR16* text = GetHiiString(gEngineHiiHandle, token, language);
      EXPECT_TRUE(text != nullptr && text[0] != 0) << token;
      FreePoolBuffer(text);
    }
  }
}

}  // namespace
