#include "gui/framework/font_table.h"

#include <vector>

#include "gui/render/built_in_files.h"
#include "include/core/SkStream.h"

namespace {

struct FONT_ROW {
  EFI_GUID file;
  std::unique_ptr<uint8_t[]> data;
  size_t size;
  sk_sp<SkTypeface> typeface;
};

std::vector<FONT_ROW>& FontRows() {
  static auto* rows = new std::vector<FONT_ROW>();
  return *rows;
}

}  // namespace

bool AddFontToTable(const EFI_GUID& font_file, std::unique_ptr<uint8_t[]> data, size_t size) {
  if (data == nullptr || size == 0) return false;
  sk_sp<SkTypeface> typeface =
      SkTypeface::MakeFromStream(SkMemoryStream::MakeDirect(data.get(), size));
  if (typeface == nullptr) return false;
  FontRows().push_back({font_file, std::move(data), size, std::move(typeface)});
  return true;
}

size_t GetFontTableSize() { return FontRows().size(); }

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
  const std::vector<FONT_ROW>& rows = FontRows();
  if (rows.empty()) return GetBuiltInTypeface();
  if (font_file != nullptr) {
    for (const FONT_ROW& row : rows) {
      if (row.file == *font_file) return row.typeface;
    }
  }
  return rows.front().typeface;
}
