#include "browser/engine/string_display_width.h"

#include "browser/engine/hii_protocols.h"
#include "browser/lib/pool.h"

namespace {

constexpr UINTN kCharacterCount = 0x10000;
constexpr uint8_t kUnknown = 0;

uint8_t* gGlyphWidths = nullptr;

// The glyph's width in pixels, or kUnknown when the font cannot draw it.
uint8_t MeasureGlyph(CHAR16 character) {
  if (gHiiFont == nullptr) return kUnknown;
  EFI_IMAGE_OUTPUT* image = nullptr;
  const EFI_STATUS status = gHiiFont->get_glyph(gHiiFont, character, nullptr, &image, nullptr);
  uint8_t width = kUnknown;
  if (image != nullptr) {
    // A warning comes with the replacement glyph, which is not this character's.
    if (status == EFI_SUCCESS) width = static_cast<uint8_t>(image->width);
    // Some fonts put the bitmap in the image's own block, others allocate it apart.
    if (image->image.bitmap != reinterpret_cast<EFI_GRAPHICS_OUTPUT_BLT_PIXEL*>(image + 1)) {
      FreePoolBuffer(image->image.bitmap);
    }
    FreePoolBuffer(image);
  }
  return width;
}

uint8_t GlyphWidth(CHAR16 character) {
  if (gGlyphWidths[character] != kUnknown) return gGlyphWidths[character];
  uint8_t width = MeasureGlyph(character);
  if (width == kUnknown) {
    // Without a glyph of its own the character is drawn as a space, and measured as one.
    character = u' ';
    if (gGlyphWidths[character] == kUnknown) gGlyphWidths[character] = MeasureGlyph(character);
    width = gGlyphWidths[character];
  }
  return width;
}

}  // namespace

UINTN GetStringDisplayWidth(const CHAR16* text) {
  if (text == nullptr) return 0;
  if (gGlyphWidths == nullptr) {
    gGlyphWidths = static_cast<uint8_t*>(AllocZeroedBuffer(kCharacterCount));
  }
  UINTN pixels = 0;
  for (; *text != 0; ++text) {
    const uint8_t width = gGlyphWidths != nullptr ? GlyphWidth(*text) : kUnknown;
    pixels += width != kUnknown ? width : kNarrowCellPixels;
  }
  return pixels / kNarrowCellPixels * kUnitsPerNarrowCell;
}

void FreeGlyphWidthCache() { FreeAndNull(&gGlyphWidths); }
