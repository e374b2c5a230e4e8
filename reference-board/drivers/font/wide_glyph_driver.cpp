// The board's wide-glyph driver: adds to the firmware's font a 16 x 19 glyph for each Chinese,
// Japanese and Korean character that the product's text screens show, and an 8 x 19 one for each
// of their Cyrillic and Greek letters, dashes and quotation marks. The firmware's own font has
// narrow glyphs for Latin text only, so without these such a character would be drawn as a blank
// cell.
#include <cstddef>
#include <cstdint>

#include "platform/runtime.h"
#include "reference-board/common/board_log.h"
#include "uefi/hii_database.h"
#include "uefi/hii_font.h"
#include "uefi/hii_package.h"
#include "uefi/system_table.h"

// The package list that the build rendered: one simple-font package, narrow glyphs first.
extern const uint8_t gWideGlyphPackageList[];
extern const size_t gWideGlyphPackageListSize;

namespace {

// The simple-font package's header: the package header, then the two glyph counts.
constexpr size_t kNarrowGlyphCountOffset =
    sizeof(EFI_HII_PACKAGE_LIST_HEADER) + sizeof(EFI_HII_PACKAGE_HEADER);
constexpr size_t kWideGlyphCountOffset = kNarrowGlyphCountOffset + sizeof(uint16_t);
constexpr size_t kFirstGlyphOffset = kWideGlyphCountOffset + sizeof(uint16_t);
constexpr size_t kNarrowGlyphSize = 22;  // character, attributes, 19 rows of 8 pixels

uint16_t ReadLe16(size_t offset) {
  return static_cast<uint16_t>(gWideGlyphPackageList[offset] |
                               (gWideGlyphPackageList[offset + 1] << 8));
}

uint16_t NarrowGlyphCount() {
  if (gWideGlyphPackageListSize < kFirstGlyphOffset) return 0;
  return ReadLe16(kNarrowGlyphCountOffset);
}

uint16_t WideGlyphCount() {
  if (gWideGlyphPackageListSize < kFirstGlyphOffset) return 0;
  return ReadLe16(kWideGlyphCountOffset);
}

// The width in pixels that the firmware's font now gives the first of the added wide characters,
// so that the log shows whether the font took them as wide.
void LogFirstGlyphWidth(EFI_BOOT_SERVICES* boot_services) {
  EFI_HII_FONT_PROTOCOL* font = nullptr;
  if (WideGlyphCount() == 0 ||
      EFI_ERROR(boot_services->locate_protocol(&kHiiFontProtocolGuid, nullptr,
                                               reinterpret_cast<void**>(&font)))) {
    return;
  }
  const size_t first_wide = kFirstGlyphOffset + size_t{NarrowGlyphCount()} * kNarrowGlyphSize;
  if (gWideGlyphPackageListSize < first_wide + sizeof(uint16_t)) return;
  const CHAR16 character = ReadLe16(first_wide);
  EFI_IMAGE_OUTPUT* image = nullptr;
  const EFI_STATUS status = font->get_glyph(font, character, nullptr, &image, nullptr);
  if (EFI_ERROR(status) || image == nullptr) {
    BoardLog("font: U+%04X has no glyph (status %llx)", character,
             static_cast<unsigned long long>(status));
    return;
  }
  BoardLog("font: U+%04X is %u pixels wide", character, static_cast<unsigned>(image->width));
  // The bitmap may share the image's pool buffer or have one of its own.
  if (image->image.bitmap != reinterpret_cast<EFI_GRAPHICS_OUTPUT_BLT_PIXEL*>(image + 1)) {
    boot_services->free_pool(image->image.bitmap);
  }
  boot_services->free_pool(image);
}

}  // namespace

extern "C" EFI_STATUS EFIAPI efi_main(EFI_HANDLE image, EFI_SYSTEM_TABLE* system_table) {
  EFI_BOOT_SERVICES* boot_services = system_table->boot_services;
  SetRuntimeBootServices(boot_services);
  RunLibraryConstructors();
  EFI_HII_DATABASE_PROTOCOL* database = nullptr;
  EFI_STATUS status = boot_services->locate_protocol(&kHiiDatabaseProtocolGuid, nullptr,
                                                     reinterpret_cast<void**>(&database));
  if (EFI_ERROR(status)) {
    BoardLog("font: no HII database");
    return status;
  }
  EFI_HII_HANDLE handle = nullptr;
  status = database->new_package_list(
      database, reinterpret_cast<const EFI_HII_PACKAGE_LIST_HEADER*>(gWideGlyphPackageList), image,
      &handle);
  if (EFI_ERROR(status)) {
    BoardLog("font: the wide glyphs were refused (status %llx)",
             static_cast<unsigned long long>(status));
    return status;
  }
  BoardLog("font: %u wide glyphs added", static_cast<unsigned>(WideGlyphCount()));
  LogFirstGlyphWidth(boot_services);
  BoardLog("font: %u narrow glyphs added", static_cast<unsigned>(NarrowGlyphCount()));
  return EFI_SUCCESS;
}
