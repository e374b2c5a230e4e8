// Text as a person sees it: where lines break, how high a text view grows, the tooltip's box and
// colour changes inside a line.
#include "gui/framework/text_element.h"

#include <cstring>
#include <memory>
#include <string>

#include "gmock/gmock.h"
#include "gui/framework/font_table.h"
#include "gui/framework/ref_ptr.h"
#include "gui/framework/tooltip.h"
#include "gui/framework/view.h"
#include "gui/render/built_in_files.h"
#include "tests/gui/gui_scenario.h"

namespace {

using ::testing::Contains;
using ::testing::Not;

class TextScenario : public GuiScenario {
 protected:
  // A text element on a white block at (100, 100).
  CTextElement* MakeText(int32_t width, int32_t height) {
    CRef<CTextElement> text = CRef<CTextElement>::Adopt(new CTextElement(ContentRoot()));
    text->GetView()->SetPosition(100, 100);
    text->GetView()->SetWidth(width);
    text->GetView()->SetHeight(height);
    text->GetView()->SetBackgroundColor(0xFFFFFFFF);
    text->GetView()->SetHasDrawing(true);
    return text.get();
  }

  std::u16string Line(const CTextElement* text, uint32_t index) {
    const TEXT_LINE& line = text->GetLines()[index];
    return text->GetShownText().substr(line.start, line.end - line.start);
  }
};

TEST_F(TextScenario, TextWrapsAfterTheSpaceAndALineFeedForcesABreak) {
  CTextElement* text = MakeText(10, 100);
  text->SetText(u"Hello");
  const int32_t hello = text->MeasureRun(0, 5);
  text->GetView()->SetWidth(hello + 5);
  text->SetText(u"Hello world");
  ASSERT_EQ(text->CountLines(), 2u);
  EXPECT_EQ(Line(text, 0), u"Hello ");
  EXPECT_EQ(Line(text, 1), u"world");

  // One word wider than the box breaks inside it, keeping at least one character a line.
  text->GetView()->SetWidth(1);
  text->SetText(u"abc");
  EXPECT_EQ(text->CountLines(), 3u);

  text->GetView()->SetWidth(500);
  text->SetText(u"ab\ncd");
  ASSERT_EQ(text->CountLines(), 2u);
  EXPECT_EQ(Line(text, 0), u"ab\n");
  EXPECT_EQ(Line(text, 1), u"cd");
  EXPECT_EQ(text->PositionOnLine(kCaretLineDown, 0, 0), 3);
  EXPECT_EQ(text->PositionOnLine(kCaretLineUp, 1, 1000), 2);
}

TEST_F(TextScenario, TwoLinesAtSize18AreFortyFourPixelsHigh) {
  CTextElement* text = MakeText(400, 10);
  text->GetView()->SetFitHeight(true);
  text->SetText(u"first\nsecond");
  EXPECT_EQ(text->GetView()->GetHeight(), 44);
  EXPECT_EQ(text->GetView()->GetWidth(), 400);
  Pass();
  EXPECT_THAT(ShownTexts(), Contains(u"first\nsecond"));
  EXPECT_TRUE(ScreenEqualsFullRepaint());
}

// A fractional line height is counted whole only for the lines together: three lines of 15 x 1.5
// + 4 = 26.5 pixels are 79 high, not 3 x 26.
TEST_F(TextScenario, AFractionalLineHeightIsRoundedOnceForAllLines) {
  CTextElement* text = MakeText(400, 10);
  text->GetView()->SetFitHeight(true);
  text->SetTextSize(15);
  text->SetLineSpacing(1.5f, 4);
  text->SetText(u"one\ntwo\nthree");
  ASSERT_EQ(text->CountLines(), 3u);
  EXPECT_EQ(text->GetView()->GetHeight(), 79);
  EXPECT_EQ(text->GetLines()[0].bottom, 26);
  EXPECT_EQ(text->GetLines()[1].bottom, 53);
  Pass();
  EXPECT_TRUE(ScreenEqualsFullRepaint());
}

TEST_F(TextScenario, FitWidthWithAShadowGrowsByTwiceTheMargin) {
  CTextElement* text = MakeText(10, 30);
  text->GetView()->SetFitWidth(true);
  text->SetText(u"Boot");
  const int32_t plain = text->GetView()->GetWidth();
  EXPECT_EQ(plain, text->MeasureRun(0, 4));
  text->GetView()->SetDrawShadow(true);
  text->SetText(u"Boot");
  EXPECT_EQ(text->GetView()->GetWidth(), plain + 2 * CTextElement::kDefaultMargin);
}

TEST_F(TextScenario, ATooltipIsItsTextPlusSixPixels) {
  CRef<CTooltip> tooltip = CRef<CTooltip>::Adopt(new CTooltip(ScreenView()));
  tooltip->SetText(u"Saves and resets");
  CView* text_view = tooltip->GetTextElement()->GetView();
  const int32_t text_width = tooltip->GetTextElement()->MeasureRun(0, 16);
  EXPECT_EQ(text_view->GetWidth(), text_width);
  EXPECT_EQ(tooltip->GetView()->GetWidth(), text_width + 6);
  EXPECT_EQ(tooltip->GetView()->GetHeight(), 16 + 6);  // one line of size 12 plus spacing
  tooltip->GetView()->SetPosition(200, 200);
  EXPECT_EQ(text_view->GetX(), 3);
  EXPECT_EQ(text_view->GetY(), 3);
  EXPECT_THAT(ShownTexts(), Not(Contains(u"Saves and resets")));  // still hidden
  tooltip->GetView()->SetVisible(true);
  EXPECT_THAT(ShownTexts(), Contains(u"Saves and resets"));
}

// The box is as wide as the widest line, so the lines break the same when they are drawn; an
// emptied text leaves the box as it was.
TEST_F(TextScenario, AFittedTextIsAsWideAsItsWidestLineAndKeepsItsSizeWhenEmptied) {
  CRef<CTooltip> tooltip = CRef<CTooltip>::Adopt(new CTooltip(ScreenView()));
  tooltip->GetView()->SetVisible(true);
  tooltip->SetText(u"Hi\nSaves and resets");
  CTextElement* text = tooltip->GetTextElement();
  const int32_t second_line = text->MeasureRun(3, 19);
  EXPECT_EQ(tooltip->GetView()->GetWidth(), second_line + 6);
  EXPECT_EQ(tooltip->GetView()->GetHeight(), 2 * 16 + 6);
  Pass();
  EXPECT_EQ(text->CountLines(), 2u);
  EXPECT_THAT(ShownTexts(), Contains(u"Hi\nSaves and resets"));

  CTextElement* label = MakeText(400, 10);
  label->GetView()->SetFitContent(true);
  label->SetText(u"Boot");
  Pass();
  const int32_t width = label->GetView()->GetWidth();
  const int32_t height = label->GetView()->GetHeight();
  label->SetText(u"");
  EXPECT_EQ(label->GetView()->GetWidth(), width);
  EXPECT_EQ(label->GetView()->GetHeight(), height);
  Pass();
  EXPECT_EQ(label->CountLines(), 0u);
  EXPECT_THAT(ShownTexts(), Not(Contains(u"Boot")));
  EXPECT_TRUE(ScreenEqualsFullRepaint());
}

// Counts pixels of the text view's area whose colour is close to `colour`.
int CountNear(const GuiStage& stage, int32_t left, int32_t right, uint32_t colour) {
  int count = 0;
  for (int32_t y = 100; y < 140; ++y) {
    for (int32_t x = left; x < right; ++x) {
      const uint32_t pixel = stage.Pixel(x, y);
      int distance = 0;
      for (int shift = 0; shift <= 16; shift += 8) {
        distance += std::abs(static_cast<int>((pixel >> shift) & 0xFF) -
                             static_cast<int>((colour >> shift) & 0xFF));
      }
      count += distance < 60 ? 1 : 0;
    }
  }
  return count;
}

TEST_F(TextScenario, ColourEscapesChangeTheColourMidLine) {
  CTextElement* text = MakeText(600, 40);
  text->SetTextSize(30);
  text->SetText(u"MMMM\x1b[;31;mMMMM\\x1b[;99;mMMMM");
  Pass();
  EXPECT_THAT(ShownTexts(), Contains(u"MMMMMMMMMMMM"));
  const int32_t first = 100 + text->MeasureRun(0, 4);
  const int32_t second = 100 + text->MeasureRun(0, 8);
  const int32_t end = 100 + text->MeasureRun(0, 12);
  constexpr uint32_t kBlack = 0x000000, kRed = 0xFF0037;
  EXPECT_GT(CountNear(*this, 100, first, kBlack), 50);
  EXPECT_EQ(CountNear(*this, 100, first, kRed), 0);
  EXPECT_GT(CountNear(*this, first, second, kRed), 50);
  EXPECT_EQ(CountNear(*this, first, second, kBlack), 0);
  // A code outside the table picks its first colour, black.
  EXPECT_GT(CountNear(*this, second, end, kBlack), 50);
  EXPECT_TRUE(ScreenEqualsFullRepaint());
}

TEST_F(TextScenario, ALongTextKeepsEveryLine) {
  std::u16string text;
  for (int i = 0; i < 60; ++i) text += u"line\n";
  text += u"last";
  CTextElement* element = MakeText(300, 20);
  element->SetText(text.c_str());
  ASSERT_EQ(element->CountLines(), 61u);
  EXPECT_EQ(Line(element, 60), u"last");
}

// A character beyond the first 65536 is two UTF-16 units; no line break or caret comes between.
TEST_F(TextScenario, ALineOrTheCaretNeverSplitsASurrogatePair) {
  for (const bool at_words : {true, false}) {
    CTextElement* text = MakeText(1, 100);
    text->SetBreakAtWords(at_words);
    text->SetText(u"\U00020000\U00020001");
    ASSERT_EQ(text->CountLines(), 2u) << at_words;
    EXPECT_EQ(Line(text, 0), u"\U00020000") << at_words;
    EXPECT_EQ(Line(text, 1), u"\U00020001") << at_words;
    const int32_t width = text->MeasureRun(0, 2);
    EXPECT_EQ(text->PositionFromPoint(0, width - 1), 2) << at_words;
  }
}

// Enter at the end of a text opens a line: the caret stands at its start, not after the last
// character of the line above.
TEST_F(TextScenario, TheCaretAfterAClosingLineFeedStandsOnTheLineBelow) {
  constexpr uint32_t kRed = 0xFFFF0000;
  constexpr uint32_t kScreenRed = kRed & 0xFFFFFF;  // the screen has no alpha
  CTextElement* text = MakeText(300, 100);
  text->SetVerticalAlignment(kTextAlignStart);
  text->SetColor(kRed);
  text->SetText(u"ab\n");
  text->SetCaret(true, 3);
  Pass();
  const int32_t end_of_ab = 100 + text->MeasureRun(0, 2);
  const int32_t line_height = 22;
  int above = 0;
  int below = 0;
  for (int32_t y = 100; y < 100 + line_height; ++y)
    above += Pixel(end_of_ab, y) == kScreenRed ? 1 : 0;
  for (int32_t y = 100 + line_height; y < 100 + 2 * line_height; ++y) {
    below += Pixel(100, y) == kScreenRed ? 1 : 0;
  }
  EXPECT_EQ(above, 0);
  EXPECT_EQ(below, CTextElement::kCaretHeight);
}

TEST_F(TextScenario, FontsComeFromTheTableElseTheBuiltInFace) {
  constexpr EFI_GUID kLoaded = {0x1111, 1, 1, {1, 1, 1, 1, 1, 1, 1, 1}};
  constexpr EFI_GUID kUnknown = {0x2222, 2, 2, {2, 2, 2, 2, 2, 2, 2, 2}};
  ASSERT_EQ(GetFontTableSize(), 0u);
  ASSERT_NE(GetBuiltInTypeface(), nullptr);
  EXPECT_EQ(GetTypefaceForFont(&kUnknown), GetBuiltInTypeface());
  EXPECT_EQ(GetTypefaceForFont(nullptr), GetBuiltInTypeface());

  // Bytes that are no font add no row.
  std::unique_ptr<uint8_t[]> junk(new uint8_t[64]());
  EXPECT_FALSE(AddFontToTable(kLoaded, std::move(junk), 64));
  EXPECT_EQ(GetFontTableSize(), 0u);

  const BUILT_IN_FILE* face = FindBuiltInFile(kBuiltInFontName);
  ASSERT_NE(face, nullptr);
  std::unique_ptr<uint8_t[]> copy(new uint8_t[face->size]);
  std::memcpy(copy.get(), face->data, face->size);
  ASSERT_TRUE(AddFontToTable(kLoaded, std::move(copy), face->size));
  EXPECT_EQ(GetFontTableSize(), 1u);
  const sk_sp<SkTypeface> loaded = GetTypefaceForFont(&kLoaded);
  ASSERT_NE(loaded, nullptr);
  EXPECT_NE(loaded, GetBuiltInTypeface());
  // A font the table lacks is its first row.
  EXPECT_EQ(GetTypefaceForFont(&kUnknown), loaded);
}

}  // namespace
