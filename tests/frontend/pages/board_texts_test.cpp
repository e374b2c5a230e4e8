// What the reference board's pages say as a person reads them: the Main page, the QX page's
// information line and the flash tool name one model, one version and one date, the build
// settings' own; the fixed texts of both modes keep to their boxes in every language; and the
// frame, its clock and the pages' switches speak the language chosen.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "browser/engine/build_settings.h"
#include "browser/engine/hii_string.h"
#include "browser/lib/pool.h"
#include "browser/lib/wide_string.h"
#include "browser/string_tokens.h"
#include "frontend/front_end_state.h"
#include "frontend/node_refresh.h"
#include "frontend/node_widgets.h"
#include "frontend/pages/advanced_mode.h"
#include "frontend/pages/qx_page.h"
#include "frontend/string_tokens.h"
#include "frontend/tools/flash_settings.h"
#include "frontend/window_stack.h"
#include "gui/framework/text_element.h"
#include "gui/widgets/button.h"
#include "gui/widgets/label.h"
#include "reference-board/forms/board_form_ids.h"
#include "tests/frontend/support/board_scenario.h"
#include "uefi/simple_text.h"

namespace {

using testing::AnyOf;
using testing::Contains;
using testing::Not;

constexpr const char16_t* kLanguages[] = {u"en-US", u"fr-FR", u"zh-cht", u"chs",  u"ja-JP",
                                          u"de-DE", u"es-ES", u"ru-RU",  u"ko-KR"};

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
  for (const uint16_t token :
       {kStrSubmitError, kStrSecureBootShellText, kStrLineLimitTitle, kStrLineLimitText}) {
    for (const char16_t* language : kLanguages) {
      CHAR16* text = GetHiiString(gEngineHiiHandle, token, language);
      EXPECT_TRUE(text != nullptr && text[0] != 0) << token;
      FreePoolBuffer(text);
    }
  }
}

// The window item below `root` that shows the driver's string `token`.
ITEM_NODE* FindNodeByToken(ITEM_NODE* root, uint16_t token) {
  for (ITEM_NODE* child = root != nullptr ? root->first_child : nullptr; child != nullptr;
       child = child->next) {
    const ITEM_RECORD* record = child->record;
    if (record != nullptr && record->kind == kItemWindow && record->data != nullptr &&
        static_cast<const WINDOW_ITEM_DATA*>(record->data)->token == token) {
      return child;
    }
    if (ITEM_NODE* found = FindNodeByToken(child, token)) return found;
  }
  return nullptr;
}

CTextElement* TextOf(const ITEM_NODE& node) {
  if (node.type_code == kWidgetButton) return static_cast<CButton*>(node.widget)->GetTextElement();
  if (node.type_code == kWidgetLabel) return static_cast<CLabel*>(node.widget)->GetTextElement();
  return nullptr;
}

// A title, a button or a label of one line, with the texts that it shows.
struct FIXED_TEXT {
  ITEM_NODE* const* root;
  uint16_t node_token;
  std::vector<uint16_t> shown;
};

// The boxes of the frame and of the QX page are fixed; a text too long for one is wrapped onto
// a second line that its box cuts off.
TEST_F(BoardIdentity, TheFixedTextsOfBothModesKeepToOneLineInEveryLanguage) {
  const FIXED_TEXT texts[] = {
      {&gMainPagesRoot, kStrQuickPicksButton, {kStrQuickPicksButton}},
      {&gMainPagesRoot, kStrFanControlButton, {kStrFanControlButton}},
      {&gMainPagesRoot, kStrHotKeysButton, {kStrHotKeysButton}},
      {&gMainPagesRoot, kStrLastModifiedButton, {kStrLastModifiedButton}},
      {&gMainPagesRoot, kStrQxModeButton, {kStrQxModeButton}},
      {&gMainPagesRoot, kStrSearchFaqButton, {kStrSearchFaqButton}},
      {&gMainPagesRoot, kStrHardwareMonitor, {kStrHardwareMonitor}},
      {&gQxPageRoot, kStrQxInformation, {kStrQxInformation}},
      {&gQxPageRoot, kStrQxCpuTemperature, {kStrQxCpuTemperature}},
      {&gQxPageRoot, kStrQxCoreVoltage, {kStrQxCoreVoltage}},
      {&gQxPageRoot, kStrQxBoardTemperature, {kStrQxBoardTemperature}},
      {&gQxPageRoot, kStrQxDramStatus, {kStrQxDramStatus}},
      {&gQxPageRoot, kStrQxSataInformation, {kStrQxSataInformation}},
      {&gQxPageRoot, kStrQxFanProfile, {kStrQxFanProfile}},
      {&gQxPageRoot, kStrQxChartTitle, {kStrQxChartTitle}},
      {&gQxPageRoot, kStrQxZFanControl, {kStrQxZFanControl}},
      {&gQxPageRoot, kStrQxTuning, {kStrQxTuning}},
      {&gQxPageRoot, kStrQxTuningHint, {kStrQxTuningHint}},
      {&gQxPageRoot,
       kStrQxProfileName,
       {kStrQxPowerSaving, kStrQxNormal, kStrQxOptimal, kStrQxCustomized}},
      {&gQxPageRoot, kStrQxBootPriority, {kStrQxBootPriority}},
      {&gQxPageRoot, kStrQxBootPriorityHint, {kStrQxBootPriorityHint}},
      {&gQxPageRoot, kStrQxBootMenu, {kStrQxBootMenu}},
      {&gQxPageRoot, kStrQxDefault, {kStrQxDefault}},
      {&gQxPageRoot, kStrQxSaveExit, {kStrQxSaveExit}},
      {&gQxPageRoot, kStrQxAdvancedMode, {kStrQxAdvancedMode}},
      {&gQxPageRoot, kStrSearchFaqButton, {kStrSearchFaqButton}},
  };
  std::vector<std::string> wrapped;
  RunSetup({[&] { Press(SCAN_F7); },
            [&] {
              ASSERT_EQ(ShownWindow(), gQxPageRoot);
              for (const FIXED_TEXT& fixed : texts) {
                // The profile's name button shows the token of the profile shown.
                ITEM_NODE* node = FindNodeByToken(*fixed.root, fixed.node_token);
                for (size_t i = 0; node == nullptr && i < fixed.shown.size(); ++i) {
                  node = FindNodeByToken(*fixed.root, fixed.shown[i]);
                }
                ASSERT_TRUE(node != nullptr && node->widget != nullptr) << fixed.node_token;
                ASSERT_NE(TextOf(*node), nullptr) << fixed.node_token;
                for (const uint16_t token : fixed.shown) {
                  for (const char16_t* language : kLanguages) {
                    const PoolPtr<CHAR16> text(GetHiiString(gEngineHiiHandle, token, language));
                    ASSERT_NE(text, nullptr);
                    node->widget->SetValue(text.get(),
                                           (WideLength(text.get()) + 1) * sizeof(CHAR16));
                    if (TextOf(*node)->CountLines() != 1) {
                      wrapped.push_back(std::to_string(token) + " in " +
                                        std::string(language, language + 5));
                    }
                  }
                }
              }
            }});
  EXPECT_THAT(wrapped, testing::IsEmpty());
}

// The boot panel's title and its "Switch all" button share a line: in no language does the
// title run up to the button, and the button's own word stays inside it.
TEST_F(BoardIdentity, TheBootTitleEndsShortOfSwitchAllInEveryLanguage) {
  constexpr int32_t kMargin = 8;
  std::vector<std::string> touching;
  RunSetup({[&] { Press(SCAN_F7); },
            [&] {
              ITEM_NODE* title = FindNodeByToken(gQxPageRoot, kStrQxBootPriority);
              ITEM_NODE* button = FindNodeByToken(gQxPageRoot, kStrQxSwitchAll);
              ASSERT_TRUE(title != nullptr && title->widget != nullptr);
              ASSERT_TRUE(button != nullptr && button->widget != nullptr);
              const CView* title_view = title->widget->GetView();
              const CView* button_view = button->widget->GetView();
              ASSERT_EQ(title_view->GetParent(), button_view->GetParent());
              for (const char16_t* language : kLanguages) {
                const std::string name(language, language + WideLength(language));
                for (ITEM_NODE* node : {title, button}) {
                  const uint16_t token = WindowItemData(node->record)->token;
                  const PoolPtr<CHAR16> text(GetHiiString(gEngineHiiHandle, token, language));
                  ASSERT_NE(text, nullptr);
                  node->widget->SetValue(text.get(), (WideLength(text.get()) + 1) * sizeof(CHAR16));
                }
                const CTextElement* title_text = TextOf(*title);
                const CTextElement* button_text = TextOf(*button);
                const int32_t title_end = title_view->GetX() + title_text->GetPaddingX() +
                                          title_text->MeasureRun(0, UINT32_MAX);
                if (title_text->CountLines() != 1 || title_end + kMargin > button_view->GetX()) {
                  touching.push_back("title in " + name + " ends at " + std::to_string(title_end));
                }
                if (button_text->CountLines() != 1 ||
                    button_text->MeasureRun(0, UINT32_MAX) + 2 * button_text->GetPaddingX() >
                        button_view->GetWidth()) {
                  touching.push_back("button in " + name);
                }
              }
            }});
  EXPECT_THAT(touching, testing::IsEmpty());
}

// A language chosen reaches what the frame and the page show: the frame's buttons, the
// favourites' tab, the weekday under the clock and the halves of a switch.
TEST_F(BoardIdentity, TheFrameTheClockAndTheSwitchesSpeakTheLanguageChosen) {
  const auto english_weekday =
      AnyOf(u"Sunday", u"Monday", u"Tuesday", u"Wednesday", u"Thursday", u"Friday", u"Saturday");
  std::vector<std::u16string> english;
  std::vector<std::u16string> french;
  // The Boot tab, whose first row is a switch.
  const auto show_boot_tab = [] {
    ITEM_NODE* strip = FindNodeByOwnId(gMainPagesRoot, kFrameTabStrip);
    ASSERT_NE(strip, nullptr);
    for (ITEM_NODE* tab = strip->first_child; tab != nullptr; tab = tab->next) {
      if (static_cast<TAB_DATA*>(tab->record->data)->form_id == kBootForm) {
        OnTabActivated(tab->record);
      }
    }
  };
  RunSetup({show_boot_tab,
            [&] {
              english = ShownTexts();
              // What choosing French in the language list does to the trees shown.
              std::strcpy(gPlatformLanguage, "fr-FR");
              RefreshSharedWindows();
              ApplyNodeUpdates(gMainPagesRoot);
              // The clock reads its weekday again at its next tick.
              AdvanceTime(300);
            },
            [&] {
              french = ShownTexts();
              std::strcpy(gPlatformLanguage, "en-US");
            }});
  ASSERT_THAT(english, Contains(u"Fast Boot"));
  EXPECT_THAT(english, Contains(u"On"));
  EXPECT_THAT(english, Contains(u"Off"));
  EXPECT_THAT(english, Contains(english_weekday));
  EXPECT_THAT(french, Contains(u"Favoris(F3)"));
  EXPECT_THAT(french, Contains(u"Contrôle ZFan(F6)"));
  EXPECT_THAT(french, Contains(u"Mode QX(F7)"));
  EXPECT_THAT(french, Contains(u"Favoris"));
  EXPECT_THAT(french, Contains(u"Activé"));
  EXPECT_THAT(french, Contains(u"Désactivé"));
  EXPECT_THAT(french, Contains(AnyOf(u"Dimanche", u"Lundi", u"Mardi", u"Mercredi", u"Jeudi",
                                     u"Vendredi", u"Samedi")));
  EXPECT_THAT(french, Not(Contains(english_weekday)));
  EXPECT_THAT(french, Not(Contains(u"On")));
}

// The QX page's lines of the board, its slots and ports are written at setup entry in the words
// of the language then in use, and again when another language is chosen on the page.
TEST_F(BoardIdentity, TheQxPageSaysWhatTheBoardHasAndLacksInTheLanguageShown) {
  const auto containing = [](const char16_t* part) {
    return Contains(testing::Truly(
        [part](const std::u16string& text) { return text.find(part) != std::u16string::npos; }));
  };
  std::strcpy(gPlatformLanguage, "de-DE");
  std::vector<std::u16string> german;
  std::vector<std::u16string> french;
  RunSetup({[&] { Press(SCAN_F7); },
            [&] {
              german = ShownTexts();
              // What choosing French in the page's language list does.
              std::strcpy(gPlatformLanguage, "fr-FR");
              RefreshSharedWindows();
              ApplyNodeUpdates(gQxPageRoot);
            },
            [&] { french = ShownTexts(); }});
  std::strcpy(gPlatformLanguage, "en-US");
  EXPECT_THAT(german, Contains(u"SATA6G_1: k. A."));
  EXPECT_THAT(german, containing(u"Takt: "));
  EXPECT_THAT(german, Not(containing(u"N/A")));
  EXPECT_THAT(french, Contains(u"SATA6G_1: N/D"));
  EXPECT_THAT(french, containing(u"Fréquence : "));
  EXPECT_THAT(french, containing(u"Mémoire : "));
  EXPECT_THAT(french, Not(containing(u": k. A.")));
  EXPECT_THAT(french, Not(containing(u"Takt: ")));
}

}  // namespace
