#include "browser/engine/key_action_map.h"

#include <gtest/gtest.h>

#include "browser/engine/shift_state.h"

namespace {

struct KeyCase {
  const char* what;
  KEY_CODE_DATA key;
  BROWSER_ACTION action;
};

KEY_CODE_DATA Character(CHAR16 c, uint32_t shift = 0) {
  return {.unicode_char = c, .shift_state = shift};
}
KEY_CODE_DATA Scan(uint16_t scan) { return {.scan_code = scan}; }

TEST(KeyActionMap, MapsKeysToActions) {
  const KeyCase cases[] = {
      {"Enter", Character(u'\r'), kActionSelect},
      {"Tab", Character(u'\t'), kActionNext},
      {"Shift+Tab", Character(u'\t', kShiftStateValid | kLeftShiftPressed), kActionPrevious},
      {"right Shift+Tab", Character(u'\t', kShiftStateValid | kRightShiftPressed), kActionPrevious},
      {"Ctrl+Tab", Character(u'\t', kShiftStateValid | kLeftControlPressed), kActionNext},
      {"Shift+Ctrl+Tab",
       Character(u'\t', kShiftStateValid | kLeftShiftPressed | kLeftControlPressed), kActionNext},
      {"k", Character(u'k'), kActionKeyK},
      {"K", Character(u'K'), kActionLetter},
      {"m", Character(u'm'), kActionKeyM},
      {"5", Character(u'5'), kActionDigit},
      {"space", Character(u' '), kActionSpace},
      {"minus", Character(u'-'), kActionMinus},
      {"plus", Character(u'+'), kActionPlus},
      {"backspace", Character(u'\b'), kActionBackspace},
      {"Esc", Scan(kScanEscape), kActionEscape},
      {"left", Scan(kScanLeft), kActionLeft},
      {"page down", Scan(kScanPageDown), kActionPageDown},
      {"home", Scan(kScanHome), kActionHome},
      {"F1", Scan(kScanF1), kActionNone},
      {"a punctuation mark", Character(u'!'), kActionNone},
  };
  for (const KeyCase& c : cases) EXPECT_EQ(LookUpKeyActionMap(&c.key), c.action) << c.what;
  EXPECT_EQ(gKeyActionMap.size(), 18u);
}

TEST(ShiftState, PairsMatchEitherSideAndSingleKeysExactly) {
  constexpr uint32_t kBothAlt = kShiftStateValid | kLeftAltPressed | kRightAltPressed;
  EXPECT_TRUE(MatchShiftState(kShiftStateValid | kLeftAltPressed, kBothAlt));
  EXPECT_FALSE(MatchShiftState(kShiftStateValid, kBothAlt));
  EXPECT_FALSE(MatchShiftState(kLeftAltPressed | kRightShiftPressed, kBothAlt));
  EXPECT_TRUE(MatchShiftState(kLeftShiftPressed, kShiftStateValid | kLeftShiftPressed));
  EXPECT_FALSE(MatchShiftState(kRightShiftPressed, kShiftStateValid | kLeftShiftPressed));
}

}  // namespace
