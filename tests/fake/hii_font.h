// The HII font protocol of the fake firmware: GetGlyph in narrow 8 x 19 and wide 16 x 19 cells,
// from the simple-font packages in the HII database first, then from a built-in font whose
// glyphs a test can remove, as a platform without wide glyphs lacks them.
#pragma once

#include <set>
#include <string>
#include <vector>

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
  // One line of text in the cells of GetGlyph, into a new image or the caller's at (x, y); the
  // row information, when asked for, describes that one line. Line breaks are not taken.
  EFI_STATUS StringToImage(const CHAR16* text, const EFI_FONT_DISPLAY_INFO* info,
                           EFI_IMAGE_OUTPUT** blt, UINTN x, UINTN y, EFI_HII_ROW_INFO** rows,
                           UINTN* row_count);
  // Every text drawn by StringToImage, in order.
  const std::vector<std::u16string>& RenderedTexts() const { return rendered_; }

 private:
  struct GLYPH {
    bool wide;
    uint8_t rows[kCellHeight];
    uint8_t right_rows[kCellHeight];
  };
  bool Lookup(CHAR16 character, GLYPH* glyph) const;
  // The glyph drawn for `character`, the replacement glyph when it has none.
  bool GlyphOrReplacement(CHAR16 character, GLYPH* glyph) const;
  static void Colours(const EFI_FONT_DISPLAY_INFO* info, EFI_GRAPHICS_OUTPUT_BLT_PIXEL* foreground,
                      EFI_GRAPHICS_OUTPUT_BLT_PIXEL* background);

  FakeHiiDatabase& database_;
  FakePool& pool_;
  BOUND_PROTOCOL<EFI_HII_FONT_PROTOCOL, FakeHiiFont> protocol_;
  std::set<CHAR16> missing_;
  bool wide_glyphs_ = true;
  std::vector<std::u16string> rendered_;
};
