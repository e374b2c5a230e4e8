// The front end's fonts: rows of {font file GUID, data, typeface}, filled as it loads its fonts
// from the firmware volumes. Text elements name a font by its file's GUID; a GUID the table lacks,
// or none, gives the first row, and an empty table the built-in font of the file layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "include/core/SkRefCnt.h"
#include "include/core/SkTypeface.h"
#include "uefi/base.h"

// One loaded font: its file's GUID, the file's bytes (which the typeface reads) and the typeface.
struct FONT_ENTRY {
  EFI_GUID file;
  std::unique_ptr<uint8_t[]> data;
  size_t size;
  sk_sp<SkTypeface> typeface;
};

// The fonts loaded at start, in load order: room for the front end's three.
inline constexpr uint16_t kFontTableRows = 3;
extern FONT_ENTRY gFontTable[kFontTableRows];
extern uint16_t gFontCount;

// Adds a TrueType font held in `data` (the table keeps the buffer). False when FreeType cannot
// open it or the table is full; nothing is added then.
bool AddFontToTable(const EFI_GUID& font_file, std::unique_ptr<uint8_t[]> data, size_t size);
size_t GetFontTableSize();
// The typeface for `font_file` (null: the first row); null only when no font at all can be made.
sk_sp<SkTypeface> GetTypefaceForFont(const EFI_GUID* font_file);
// The built-in font, made once from the file layer's table.
sk_sp<SkTypeface> GetBuiltInTypeface();
