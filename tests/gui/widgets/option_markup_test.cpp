// Option texts come from other drivers: their markup is read within the text, whatever lengths
// it states.
#include <string>

#include "gtest/gtest.h"
#include "gui/widgets/option_markup.h"

namespace {

struct STATUS_CASE {
  std::u16string text;
  OptionMarkupKind kind;
  uint32_t colour;
  std::u16string payload;
};

TEST(OptionMarkup, StatusMarkupIsReadWithinTheText) {
  const STATUS_CASE cases[] = {
      {u"[:R 03 R    ]Off", kMarkupStatus, kMarkupRed, u"Off"},
      {u"[:N 03 R    ]Off", kMarkupPlain, kMarkupRed, u"Off"},
      {u"[:S 02 B    ]Offline", kMarkupStatus, kMarkupWhite, u"Of"},
      // A length of 255 over a two-character payload: the text ends first.
      {u"[:S FF R    ]Hi", kMarkupStatus, kMarkupRed, u"Hi"},
      // A low digit that is none is skipped: the length is the high digit.
      {u"[:S 3x R    ]Standby", kMarkupStatus, kMarkupRed, u"Sta"},
      // Shorter than the frame, or without it: plain text.
      {u"[:R 03 R", kMarkupPlain, kMarkupWhite, u""},
      {u"[:R 03 R    ", kMarkupPlain, kMarkupWhite, u""},
      {u"Enabled", kMarkupPlain, kMarkupWhite, u""},
      {u"", kMarkupPlain, kMarkupWhite, u""},
  };
  for (const STATUS_CASE& test : cases) {
    const std::string name(test.text.begin(), test.text.end());
    const STATUS_MARKUP markup = ParseOptionMarkup(test.text);
    EXPECT_EQ(markup.kind, test.kind) << name;
    EXPECT_EQ(markup.colour, test.colour) << name;
    EXPECT_EQ(std::u16string(markup.payload), test.payload) << name;
  }
  EXPECT_TRUE(IsOptionMarkup(u"[:0123456789]"));
  EXPECT_FALSE(IsOptionMarkup(u"[:012345678]"));
}

TEST(OptionMarkup, ColourMarkupIsReadWithinTheText) {
  COLOUR_MARKUP markup = {};
  ASSERT_TRUE(ParseColourMarkup(u"[:C 05 FF00FF00 FF202020 Hello", &markup));
  EXPECT_EQ(markup.text_colour, 0xFF00FF00u);
  EXPECT_EQ(markup.fill_colour, 0xFF202020u);
  EXPECT_EQ(std::u16string(markup.label), u"Hello");
  // A stated length past the end stops at the end; digits that are none count as 0.
  ASSERT_TRUE(ParseColourMarkup(u"[:C FF FFzz0000 FF000000 Hi", &markup));
  EXPECT_EQ(markup.text_colour, 0xFF000000u);
  EXPECT_EQ(std::u16string(markup.label), u"Hi");
  EXPECT_FALSE(ParseColourMarkup(u"[:C 05 FF00FF00", &markup));
  EXPECT_FALSE(ParseColourMarkup(u"[:D 05 FF00FF00 FF202020 Hello", &markup));
}

}  // namespace
