#include "gui/framework/font_table.h"

#include "gui/render/built_in_files.h"
#include "include/core/SkStream.h"

FONT_ENTRY gFontTable[kFontTableRows];
uint16_t gFontCount = 0;

bool AddFontToTable(const EFI_GUID& font_file, std::unique_ptr<uint8_t[]> data, size_t size) {
  if (data == nullptr || size == 0 || gFontCount >= kFontTableRows) return false;
  sk_sp<SkTypeface> typeface =
      SkTypeface::MakeFromStream(SkMemoryStream::MakeDirect(data.get(), size));
  if (typeface == nullptr) return false;
  gFontTable[gFontCount++] = {font_file, std::move(data), size, std::move(typeface)};
  return true;
}

size_t GetFontTableSize() { return gFontCount; }

sk_sp<SkTypeface> GetBuiltInTypeface() {
  static sk_sp<SkTypeface>* typeface = [] {
    const BUILT_IN_FILE* file = FindBuiltInFile(kBuiltInFontName);
    sk_sp<SkTypeface> made;
    if (file != nullptr)
      made = SkTypeface::MakeFromStream(SkMemoryStream::MakeDirect(file->data, file->size));
    return new sk_sp<SkTypeface>(std::move(made));
  }();
  return *typeface;
}

sk_sp<SkTypeface> GetTypefaceForFont(const EFI_GUID* font_file) {
  if (gFontCount == 0) return GetBuiltInTypeface();
  if (font_file != nullptr) {
    for (uint16_t i = 0; i < gFontCount; ++i) {
      if (gFontTable[i].file == *font_file) return gFontTable[i].typeface;
    }
  }
  return gFontTable[0].typeface;
}
