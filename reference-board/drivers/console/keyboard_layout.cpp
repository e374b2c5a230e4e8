/*
 * Holds the geometry and typed values of two key layouts as constant tables and finds keys in
 * them. The keyboard gets a table from KeyboardKeys to draw it, and calls KeyAt to turn a pointer
 * position into a table entry. Both use the same rectangles, so what is drawn and what can be
 * clicked stay in step when an entry is edited. The entries live as long as the program, which
 * lets callers keep pointers to them and tell keys apart by address.
 */
#include "reference-board/drivers/console/keyboard_layout.h"

#include "uefi/simple_text.h"

namespace {

// Rows of 36-pixel keys, 4 pixels apart and 8 pixels inside the box; the last key of a row
// reaches the box's right edge.
constexpr KEY_CAP kFullKeys[] = {
    {8, 8, 36, 32, KEY_ACTION::kCharacter, u'1', u'!', 0, nullptr},
    {48, 8, 36, 32, KEY_ACTION::kCharacter, u'2', u'@', 0, nullptr},
    {88, 8, 36, 32, KEY_ACTION::kCharacter, u'3', u'#', 0, nullptr},
    {128, 8, 36, 32, KEY_ACTION::kCharacter, u'4', u'$', 0, nullptr},
    {168, 8, 36, 32, KEY_ACTION::kCharacter, u'5', u'%', 0, nullptr},
    {208, 8, 36, 32, KEY_ACTION::kCharacter, u'6', u'^', 0, nullptr},
    {248, 8, 36, 32, KEY_ACTION::kCharacter, u'7', u'&', 0, nullptr},
    {288, 8, 36, 32, KEY_ACTION::kCharacter, u'8', u'*', 0, nullptr},
    {328, 8, 36, 32, KEY_ACTION::kCharacter, u'9', u'(', 0, nullptr},
    {368, 8, 36, 32, KEY_ACTION::kCharacter, u'0', u')', 0, nullptr},
    {408, 8, 36, 32, KEY_ACTION::kCharacter, u'-', u'_', 0, nullptr},
    {448, 8, 36, 32, KEY_ACTION::kCharacter, u'=', u'+', 0, nullptr},
    {488, 8, 72, 32, KEY_ACTION::kCharacter, u'\b', u'\b', 0, u"Bksp"},
    {8, 44, 53, 32, KEY_ACTION::kCharacter, u'\t', u'\t', 0, u"Tab"},
    {65, 44, 36, 32, KEY_ACTION::kCharacter, u'q', u'Q', 0, nullptr},
    {105, 44, 36, 32, KEY_ACTION::kCharacter, u'w', u'W', 0, nullptr},
    {145, 44, 36, 32, KEY_ACTION::kCharacter, u'e', u'E', 0, nullptr},
    {185, 44, 36, 32, KEY_ACTION::kCharacter, u'r', u'R', 0, nullptr},
    {225, 44, 36, 32, KEY_ACTION::kCharacter, u't', u'T', 0, nullptr},
    {265, 44, 36, 32, KEY_ACTION::kCharacter, u'y', u'Y', 0, nullptr},
    {305, 44, 36, 32, KEY_ACTION::kCharacter, u'u', u'U', 0, nullptr},
    {345, 44, 36, 32, KEY_ACTION::kCharacter, u'i', u'I', 0, nullptr},
    {385, 44, 36, 32, KEY_ACTION::kCharacter, u'o', u'O', 0, nullptr},
    {425, 44, 36, 32, KEY_ACTION::kCharacter, u'p', u'P', 0, nullptr},
    {465, 44, 36, 32, KEY_ACTION::kCharacter, u'[', u'{', 0, nullptr},
    {505, 44, 55, 32, KEY_ACTION::kCharacter, u']', u'}', 0, nullptr},
    {8, 80, 71, 32, KEY_ACTION::kScan, 0, 0, SCAN_ESC, u"Esc"},
    {83, 80, 36, 32, KEY_ACTION::kCharacter, u'a', u'A', 0, nullptr},
    {123, 80, 36, 32, KEY_ACTION::kCharacter, u's', u'S', 0, nullptr},
    {163, 80, 36, 32, KEY_ACTION::kCharacter, u'd', u'D', 0, nullptr},
    {203, 80, 36, 32, KEY_ACTION::kCharacter, u'f', u'F', 0, nullptr},
    {243, 80, 36, 32, KEY_ACTION::kCharacter, u'g', u'G', 0, nullptr},
    {283, 80, 36, 32, KEY_ACTION::kCharacter, u'h', u'H', 0, nullptr},
    {323, 80, 36, 32, KEY_ACTION::kCharacter, u'j', u'J', 0, nullptr},
    {363, 80, 36, 32, KEY_ACTION::kCharacter, u'k', u'K', 0, nullptr},
    {403, 80, 36, 32, KEY_ACTION::kCharacter, u'l', u'L', 0, nullptr},
    {443, 80, 36, 32, KEY_ACTION::kCharacter, u';', u':', 0, nullptr},
    {483, 80, 77, 32, KEY_ACTION::kCharacter, u'\r', u'\r', 0, u"Enter"},
    {8, 116, 90, 32, KEY_ACTION::kShift, 0, 0, 0, u"Shift"},
    {102, 116, 36, 32, KEY_ACTION::kCharacter, u'z', u'Z', 0, nullptr},
    {142, 116, 36, 32, KEY_ACTION::kCharacter, u'x', u'X', 0, nullptr},
    {182, 116, 36, 32, KEY_ACTION::kCharacter, u'c', u'C', 0, nullptr},
    {222, 116, 36, 32, KEY_ACTION::kCharacter, u'v', u'V', 0, nullptr},
    {262, 116, 36, 32, KEY_ACTION::kCharacter, u'b', u'B', 0, nullptr},
    {302, 116, 36, 32, KEY_ACTION::kCharacter, u'n', u'N', 0, nullptr},
    {342, 116, 36, 32, KEY_ACTION::kCharacter, u'm', u'M', 0, nullptr},
    {382, 116, 36, 32, KEY_ACTION::kCharacter, u',', u'<', 0, nullptr},
    {422, 116, 36, 32, KEY_ACTION::kCharacter, u'.', u'>', 0, nullptr},
    {462, 116, 36, 32, KEY_ACTION::kCharacter, u'/', u'?', 0, nullptr},
    {502, 116, 58, 32, KEY_ACTION::kCharacter, u'\'', u'"', 0, nullptr},
    {8, 152, 36, 32, KEY_ACTION::kCharacter, u'\\', u'|', 0, nullptr},
    {48, 152, 36, 32, KEY_ACTION::kCharacter, u'`', u'~', 0, nullptr},
    {88, 152, 276, 32, KEY_ACTION::kCharacter, u' ', u' ', 0, u"Space"},
    {368, 152, 56, 32, KEY_ACTION::kScan, 0, 0, SCAN_LEFT, u"<-"},
    {428, 152, 132, 32, KEY_ACTION::kScan, 0, 0, SCAN_RIGHT, u"->"},
};

// A keypad of wider keys for numbers, centred in the box.
constexpr KEY_CAP kDigitKeys[] = {
    {150, 8, 64, 32, KEY_ACTION::kCharacter, u'7', u'7', 0, nullptr},
    {218, 8, 64, 32, KEY_ACTION::kCharacter, u'8', u'8', 0, nullptr},
    {286, 8, 64, 32, KEY_ACTION::kCharacter, u'9', u'9', 0, nullptr},
    {354, 8, 64, 32, KEY_ACTION::kCharacter, u'\b', u'\b', 0, u"Bksp"},
    {150, 44, 64, 32, KEY_ACTION::kCharacter, u'4', u'4', 0, nullptr},
    {218, 44, 64, 32, KEY_ACTION::kCharacter, u'5', u'5', 0, nullptr},
    {286, 44, 64, 32, KEY_ACTION::kCharacter, u'6', u'6', 0, nullptr},
    {354, 44, 64, 32, KEY_ACTION::kScan, 0, 0, SCAN_ESC, u"Esc"},
    {150, 80, 64, 32, KEY_ACTION::kCharacter, u'1', u'1', 0, nullptr},
    {218, 80, 64, 32, KEY_ACTION::kCharacter, u'2', u'2', 0, nullptr},
    {286, 80, 64, 32, KEY_ACTION::kCharacter, u'3', u'3', 0, nullptr},
    {354, 80, 64, 32, KEY_ACTION::kScan, 0, 0, SCAN_LEFT, u"<-"},
    {150, 116, 64, 32, KEY_ACTION::kCharacter, u'0', u'0', 0, nullptr},
    {218, 116, 64, 32, KEY_ACTION::kCharacter, u'-', u'-', 0, nullptr},
    {286, 116, 64, 32, KEY_ACTION::kCharacter, u'.', u'.', 0, nullptr},
    {354, 116, 64, 32, KEY_ACTION::kScan, 0, 0, SCAN_RIGHT, u"->"},
    {150, 152, 268, 32, KEY_ACTION::kCharacter, u'\r', u'\r', 0, u"Enter"},
};

}  // namespace

// Returns a view of the static table, not a copy, so the addresses of its entries stay valid. Both
// tables share their rows: y 8, 44, 80, 116 and 152, a 32-pixel key plus a 4-pixel gap, with the
// last ending at 184, 8 pixels short of kKeyboardHeight. The full rows run from x 8 to 560 and the
// keypad from 150 to 418, which leaves equal side margins within 568.
std::span<const KEY_CAP> KeyboardKeys(KEYBOARD_LAYOUT layout) {
  // Any value other than kDigits gets the full keyboard, so a new layout needs its own test here.
  if (layout == KEYBOARD_LAYOUT::kDigits) return kDigitKeys;
  return kFullKeys;
}

// Walks the table and returns the first hit; the rectangles do not overlap, so at most one key can
// match. The same point can mean different keys in the two layouts: (200, 50) is r on the full
// keyboard, whose key covers x 185 to 220, and 4 on the keypad, whose key covers 150 to 213.
const KEY_CAP* KeyAt(KEYBOARD_LAYOUT layout, int32_t x, int32_t y) {
  for (const KEY_CAP& key : KeyboardKeys(layout)) {
    // The left and top edges belong to the key, the right and bottom ones do not. With the 1 key
    // at x 8 and 36 wide, x 43 still hits it, 44 to 47 fall in the gap, and 48 is the 2 key.
    if (x >= key.x && x < key.x + key.width && y >= key.y && y < key.y + key.height) return &key;
  }
  // Negative coordinates end here too, so a caller may pass a point left of or above the box.
  return nullptr;
}
