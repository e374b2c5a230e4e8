// The HII font protocol of the fake firmware: GetGlyph in narrow 8 x 19 and wide 16 x 19 cells,
// from the simple-font packages in the HII database first, then from a built-in font whose
// glyphs a test can remove, as a platform without wide glyphs lacks them.
#pragma once

#include <set>

#include "tests/fake/bound_protocol.h"
#include "uefi/hii_font.h"

class FakeHiiDatabase;
class FakePool;

class FakeHiiFont {
 public:
  static constexpr uint16_t kNarrowWidth = 8;
  static constexpr uint16_t kWideWidth = 16;
  static constexpr uint16_t kCellHeight = 19;
  static constexpr UINTN kBaseline = 15;  // Rows above the baseline within the cell.
  static constexpr CHAR16 kReplacementCharacter = 0xFFFD;

  FakeHiiFont(FakeHiiDatabase& database, FakePool& pool);

  EFI_HII_FONT_PROTOCOL* Protocol() { return &protocol_.protocol; }

  // The built-in font has no glyph for `character`.
  void RemoveGlyph(CHAR16 character) { missing_.insert(character); }
  // The built-in font has no wide glyphs at all.
  void RemoveWideGlyphs() { wide_glyphs_ = false; }
  static bool IsWide(CHAR16 character);

  EFI_STATUS GetGlyph(CHAR16 character, const EFI_FONT_DISPLAY_INFO* info, EFI_IMAGE_OUTPUT** blt,
                      UINTN* baseline);

 private:
  struct GLYPH {
    bool wide;
    uint8_t rows[kCellHeight];
    uint8_t right_rows[kCellHeight];
  };
  bool Lookup(CHAR16 character, GLYPH* glyph) const;

  FakeHiiDatabase& database_;
  FakePool& pool_;
  BOUND_PROTOCOL<EFI_HII_FONT_PROTOCOL, FakeHiiFont> protocol_;
  std::set<CHAR16> missing_;
  bool wide_glyphs_ = true;
};
