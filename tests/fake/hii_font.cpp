/*
 * Draws characters and lines of text into pixel images for drivers that call the fake firmware's
 * font protocol. The free functions in the protocol table find their FakeHiiFont from the protocol
 * pointer and pass the call on. Both drawing paths get a character's bit rows from Lookup, fall
 * back to the replacement glyph when it finds none, and turn the rows into foreground and
 * background pixels. New images come from the fake pool and are the caller's to free. Lookup reads
 * the database afresh on each call, so a changed font package takes effect at once.
 */
#include "tests/fake/hii_font.h"

#include <cstring>

#include "tests/fake/hii_database.h"
#include "tests/fake/hii_package_builder.h"
#include "tests/fake/pool.h"

namespace {

// White on black, used where the caller gives no display info or asks for the system colour in the
// mask.
constexpr EFI_GRAPHICS_OUTPUT_BLT_PIXEL kSystemForeground = {0xFF, 0xFF, 0xFF, 0};
constexpr EFI_GRAPHICS_OUTPUT_BLT_PIXEL kSystemBackground = {0, 0, 0, 0};
// The built-in box spans rows 2 to 15 of the 19-row cell, so rows 0, 1 and 16 to 18 stay blank.
constexpr uint8_t kTopRow = 2;
constexpr uint8_t kBottomRow = 15;
// The highest bit is the leftmost pixel, so 0x81 sets columns 0 and 7, the two sides of the box.
constexpr uint8_t kBoxEdges = 0x81;

// Text by string id is drawn by the driver's own font engine.
EFI_STATUS EFIAPI StringToImage(const EFI_HII_FONT_PROTOCOL* self, EFI_HII_OUT_FLAGS,
                                const CHAR16* text, const EFI_FONT_DISPLAY_INFO* info,
                                EFI_IMAGE_OUTPUT** blt, UINTN x, UINTN y, EFI_HII_ROW_INFO** rows,
                                UINTN* row_count, UINTN*) {
  // The output flags and the column array are dropped here, so no flag changes how the text is
  // drawn.
  return OwnerOf<FakeHiiFont>(self).StringToImage(text, info, blt, x, y, rows, row_count);
}
EFI_STATUS EFIAPI StringIdToImage(const EFI_HII_FONT_PROTOCOL*, EFI_HII_OUT_FLAGS, EFI_HII_HANDLE,
                                  EFI_STRING_ID, const CHAR8*, const EFI_FONT_DISPLAY_INFO*,
                                  EFI_IMAGE_OUTPUT**, UINTN, UINTN, EFI_HII_ROW_INFO**, UINTN*,
                                  UINTN*) {
  return EFI_UNSUPPORTED;
}
EFI_STATUS EFIAPI GetGlyph(const EFI_HII_FONT_PROTOCOL* self, CHAR16 character,
                           const EFI_FONT_DISPLAY_INFO* info, EFI_IMAGE_OUTPUT** blt,
                           UINTN* baseline) {
  return OwnerOf<FakeHiiFont>(self).GetGlyph(character, info, blt, baseline);
}
EFI_STATUS EFIAPI GetFontInfo(const EFI_HII_FONT_PROTOCOL*, EFI_FONT_HANDLE*,
                              const EFI_FONT_DISPLAY_INFO*, EFI_FONT_DISPLAY_INFO**,
                              const CHAR16*) {
  return EFI_UNSUPPORTED;
}

}  // namespace

FakeHiiFont::FakeHiiFont(FakeHiiDatabase& database, FakePool& pool)
    : database_(database), pool_(pool) {
  // The leading :: picks the free functions, because inside the class the bare names would find
  // the members. `this` is stored for OwnerOf, so a copy of the object would still lead calls back
  // to the first one.
  protocol_ = {{::StringToImage, StringIdToImage, ::GetGlyph, GetFontInfo}, this};
}

// Sets the width of built-in glyphs; a glyph from a package brings its own. U+4E2D falls in the
// second range and is wide, while U+FF71 lies in the gap after 0xFF60 and is narrow.
bool FakeHiiFont::IsWide(CHAR16 c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
         (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6);
}

// Returns true with `glyph` filled, or false with it untouched, so callers must not read it after
// false. The first match in list and package order wins.
bool FakeHiiFont::Lookup(CHAR16 character, GLYPH* glyph) const {
  for (const FakeHiiDatabase::PACKAGE_LIST& list : database_.Lists()) {
    for (const FakeHiiDatabase::PACKAGE& package : list.packages) {
      if (package.type != EFI_HII_PACKAGE_SIMPLE_FONTS) continue;
      for (const SIMPLE_GLYPH& simple : ParseSimpleFontPackage(package.bytes)) {
        if (simple.character != character) continue;
        glyph->wide = simple.wide;
        // Copies kCellHeight bytes out of arrays of EFI_GLYPH_HEIGHT bytes, so the two heights
        // have to agree.
        std::memcpy(glyph->rows, simple.rows, kCellHeight);
        std::memcpy(glyph->right_rows, simple.right_rows, kCellHeight);
        return true;
      }
    }
  }
  // Tested after the packages, so a character removed from the built-in font is still found when a
  // package supplies it.
  if (missing_.count(character) != 0 || (IsWide(character) && !wide_glyphs_)) return false;
  // The built-in glyph: a box whose inner rows spell the character code, so that tests can
  // tell glyphs apart.
  *glyph = {};
  glyph->wide = IsWide(character);
  for (uint8_t row = kTopRow; row <= kBottomRow; ++row) {
    glyph->rows[row] = row == kTopRow || row == kBottomRow ? 0xFF : kBoxEdges;
    // The right half repeats the box, so a wide glyph shows two side by side. The drawing loops do
    // not read it for a narrow glyph.
    glyph->right_rows[row] = glyph->rows[row];
  }
  // The mask 0x7E keeps the code bits in columns 1 to 6, inside the edges. For U+4E42, row 4
  // becomes 0x81 | 0x4E = 0xCF and row 5 becomes 0x81 | 0x04 = 0x85.
  glyph->rows[kTopRow + 2] |= static_cast<uint8_t>((character >> 8) & 0x7E);
  glyph->rows[kTopRow + 3] |= static_cast<uint8_t>((character << 1) & 0x7E);
  return true;
}

EFI_STATUS FakeHiiFont::GetGlyph(CHAR16 character, const EFI_FONT_DISPLAY_INFO* info,
                                 EFI_IMAGE_OUTPUT** blt, UINTN* baseline) {
  // `*blt` has to be null on entry, since this call makes a new image and does not draw into an
  // existing one.
  if (blt == nullptr || *blt != nullptr) return EFI_INVALID_PARAMETER;
  EFI_STATUS status = EFI_SUCCESS;
  GLYPH glyph;
  if (!Lookup(character, &glyph)) {
    // The warning is returned together with a complete image of the replacement glyph, so callers
    // must not take it for a failure.
    status = EFI_WARN_UNKNOWN_GLYPH;
    if (!Lookup(kReplacementCharacter, &glyph)) return EFI_NOT_FOUND;
  }
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL foreground = kSystemForeground;
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL background = kSystemBackground;
  if (info != nullptr) {
    // A clear mask bit means the caller's own colour; a set one keeps the system colour.
    if ((info->font_info_mask & EFI_FONT_INFO_SYS_FORE_COLOR) == 0) {
      foreground = info->foreground_color;
    }
    if ((info->font_info_mask & EFI_FONT_INFO_SYS_BACK_COLOR) == 0) {
      background = info->background_color;
    }
  }
  const uint16_t width = glyph.wide ? kWideWidth : kNarrowWidth;
  const size_t pixels = size_t{width} * kCellHeight;
  void* buffer = nullptr;
  // Header and pixels share one buffer, so freeing the image frees the bitmap too, unlike an image
  // made by StringToImage. A narrow glyph takes 8 * 19 = 152 pixels.
  if (pool_.AllocatePool(EfiBootServicesData,
                         sizeof(EFI_IMAGE_OUTPUT) + pixels * sizeof(EFI_GRAPHICS_OUTPUT_BLT_PIXEL),
                         &buffer) != EFI_SUCCESS) {
    return EFI_OUT_OF_RESOURCES;
  }
  auto* image = static_cast<EFI_IMAGE_OUTPUT*>(buffer);
  auto* bitmap = reinterpret_cast<EFI_GRAPHICS_OUTPUT_BLT_PIXEL*>(image + 1);
  image->width = width;
  image->height = kCellHeight;
  image->image.bitmap = bitmap;
  for (uint16_t y = 0; y < kCellHeight; ++y) {
    for (uint16_t x = 0; x < width; ++x) {
      // Column 9 of a wide glyph reads right_rows with the mask 0x80 >> 1 = 0x40.
      const uint8_t row = x < kNarrowWidth ? glyph.rows[y] : glyph.right_rows[y];
      const bool set = (row & (0x80 >> (x % kNarrowWidth))) != 0;
      bitmap[y * width + x] = set ? foreground : background;
    }
  }
  *blt = image;
  if (baseline != nullptr) *baseline = kBaseline;
  return status;
}

bool FakeHiiFont::GlyphOrReplacement(CHAR16 character, GLYPH* glyph) const {
  return Lookup(character, glyph) || Lookup(kReplacementCharacter, glyph);
}

void FakeHiiFont::Colours(const EFI_FONT_DISPLAY_INFO* info,
                          EFI_GRAPHICS_OUTPUT_BLT_PIXEL* foreground,
                          EFI_GRAPHICS_OUTPUT_BLT_PIXEL* background) {
  *foreground = kSystemForeground;
  *background = kSystemBackground;
  if (info == nullptr) return;
  if ((info->font_info_mask & EFI_FONT_INFO_SYS_FORE_COLOR) == 0) {
    *foreground = info->foreground_color;
  }
  if ((info->font_info_mask & EFI_FONT_INFO_SYS_BACK_COLOR) == 0) {
    *background = info->background_color;
  }
}

EFI_STATUS FakeHiiFont::StringToImage(const CHAR16* text, const EFI_FONT_DISPLAY_INFO* info,
                                      EFI_IMAGE_OUTPUT** blt, UINTN x, UINTN y,
                                      EFI_HII_ROW_INFO** rows, UINTN* row_count) {
  if (text == nullptr || blt == nullptr) return EFI_INVALID_PARAMETER;
  std::vector<GLYPH> glyphs;
  UINTN width = 0;
  // Finds the glyphs before drawing or allocating, so a character with no glyph and no replacement
  // fails the call with the caller's image untouched.
  for (const CHAR16* at = text; *at != 0; ++at) {
    GLYPH glyph;
    if (!GlyphOrReplacement(*at, &glyph)) return EFI_NOT_FOUND;
    glyphs.push_back(glyph);
    width += glyph.wide ? kWideWidth : kNarrowWidth;
  }
  rendered_.emplace_back(text);
  if (*blt == nullptr) {
    // A new image of exactly the line; its bitmap is a pool buffer of its own.
    void* image = nullptr;
    void* bitmap = nullptr;
    if (pool_.AllocatePool(EfiBootServicesData, sizeof(EFI_IMAGE_OUTPUT), &image) != EFI_SUCCESS) {
      return EFI_OUT_OF_RESOURCES;
    }
    // The offset counts towards the size: three narrow characters at (4, 1) need (4 + 24) * (1 +
    // 19) = 560 pixels.
    const UINTN pixels = (x + width) * (y + kCellHeight);
    if (pool_.AllocatePool(EfiBootServicesData, pixels * sizeof(EFI_GRAPHICS_OUTPUT_BLT_PIXEL),
                           &bitmap) != EFI_SUCCESS) {
      pool_.FreePool(image);
      return EFI_OUT_OF_RESOURCES;
    }
    *static_cast<EFI_IMAGE_OUTPUT*>(image) = {
        static_cast<uint16_t>(x + width), static_cast<uint16_t>(y + kCellHeight), {}};
    static_cast<EFI_IMAGE_OUTPUT*>(image)->image.bitmap =
        static_cast<EFI_GRAPHICS_OUTPUT_BLT_PIXEL*>(bitmap);
    *blt = static_cast<EFI_IMAGE_OUTPUT*>(image);
  }
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL foreground;
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL background;
  Colours(info, &foreground, &background);
  EFI_IMAGE_OUTPUT* image = *blt;
  UINTN left = x;
  for (const GLYPH& glyph : glyphs) {
    const uint16_t glyph_width = glyph.wide ? kWideWidth : kNarrowWidth;
    // Pixels beyond the right or bottom edge of the image are dropped, which matters when the
    // caller's image is smaller than the text.
    for (uint16_t row = 0; row < kCellHeight && y + row < image->height; ++row) {
      for (uint16_t column = 0; column < glyph_width && left + column < image->width; ++column) {
        const uint8_t bits = column < kNarrowWidth ? glyph.rows[row] : glyph.right_rows[row];
        const bool set = (bits & (0x80 >> (column % kNarrowWidth))) != 0;
        image->image.bitmap[(y + row) * image->width + left + column] =
            set ? foreground : background;
      }
    }
    left += glyph_width;
  }
  if (rows != nullptr) {
    void* row = nullptr;
    if (pool_.AllocatePool(EfiBootServicesData, sizeof(EFI_HII_ROW_INFO), &row) != EFI_SUCCESS) {
      return EFI_OUT_OF_RESOURCES;
    }
    // The end index is inclusive, so three characters give 2. Empty text gives 0, because length -
    // 1 would wrap.
    const UINTN length = glyphs.size();
    *static_cast<EFI_HII_ROW_INFO*>(row) = {0, length == 0 ? 0 : length - 1, kCellHeight, width,
                                            kBaseline};
    *rows = static_cast<EFI_HII_ROW_INFO*>(row);
    if (row_count != nullptr) *row_count = 1;
  }
  return EFI_SUCCESS;
}
