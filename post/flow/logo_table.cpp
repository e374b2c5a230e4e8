#include "post/flow/logo_table.h"

#include <algorithm>
#include <cstring>

#include "browser/lib/firmware_services.h"
#include "browser/lib/pool.h"
#include "post/flow/logo_drawing.h"

EFI_ACPI_BOOT_GRAPHICS_RESOURCE_TABLE* gBootLogoTable = nullptr;
UINTN gBootLogoTableKey = 0;

namespace {

// The firmware's identity in the table's header.
constexpr uint8_t kOemId[kAcpiOemIdBytes] = {'M', 'I', 'R', 'V', 'O', 'X'};
constexpr uint8_t kOemTableId[kAcpiOemTableIdBytes] = {'O', ' ', 'k', ' ', 'a', ' ', 0, 0};
constexpr uint32_t kOemRevision = 0x01072009;
constexpr uint32_t kCreatorId = 0x20616B4F;  // "Oka "
constexpr uint32_t kCreatorRevision = 0x00010013;

#pragma pack(push, 1)
struct BMP_FILE_HEADER {
  uint8_t signature[2];
  uint32_t file_size;
  uint32_t reserved;
  uint32_t pixel_offset;
  uint32_t dib_header_size;
  int32_t width;
  int32_t height;
  uint16_t planes;
  uint16_t bits_per_pixel;
  uint32_t compression;
  uint32_t image_size;
  int32_t x_pixels_per_metre;
  int32_t y_pixels_per_metre;
  uint32_t colours_used;
  uint32_t important_colours;
};
#pragma pack(pop)
static_assert(sizeof(BMP_FILE_HEADER) == 54);
static_assert(offsetof(BMP_FILE_HEADER, width) == 18);
static_assert(offsetof(BMP_FILE_HEADER, image_size) == 34);

constexpr uint32_t kDibHeaderBytes = 40;
constexpr uint16_t kBmpBitsPerPixel = 24;
constexpr uint64_t kBmpPixelBytes = 3;
constexpr uint64_t kBmpRowAlignment = 4;
constexpr UINTN kMinimumImageBuffer = 0x400000;

EFI_ACPI_TABLE_PROTOCOL* FindAcpiTable() {
  EFI_ACPI_TABLE_PROTOCOL* acpi = nullptr;
  if (EFI_ERROR(gBootServices->locate_protocol(&kAcpiTableProtocolGuid, nullptr,
                                               reinterpret_cast<void**>(&acpi)))) {
    return nullptr;
  }
  return acpi;
}

void UpdateChecksum(EFI_ACPI_BOOT_GRAPHICS_RESOURCE_TABLE* table) {
  table->header.checksum = 0;
  uint8_t sum = 0;
  const auto* bytes = reinterpret_cast<const uint8_t*>(table);
  for (size_t i = 0; i < sizeof(*table); ++i) sum = static_cast<uint8_t>(sum + bytes[i]);
  table->header.checksum = static_cast<uint8_t>(0x100 - sum);
}

}  // namespace

uint8_t* CaptureLogoAsBmp() {
  UINTN x = 0, y = 0, width = 0, height = 0;
  UpdateLogoExtent(&x, &y, &width, &height, false);
  EFI_GRAPHICS_OUTPUT_PROTOCOL* gop = FindPostGraphicsOutput();
  if (gop == nullptr || width == 0 || height == 0) return nullptr;
  PoolPtr<EFI_GRAPHICS_OUTPUT_BLT_PIXEL> screen = AllocatePool<EFI_GRAPHICS_OUTPUT_BLT_PIXEL>(
      width * height * sizeof(EFI_GRAPHICS_OUTPUT_BLT_PIXEL));
  if (screen == nullptr) return nullptr;
  if (EFI_ERROR(
          gop->blt(gop, screen.get(), EfiBltVideoToBltBuffer, x, y, 0, 0, width, height, 0))) {
    return nullptr;
  }
  const uint64_t row_bytes =
      (width * kBmpPixelBytes + kBmpRowAlignment - 1) / kBmpRowAlignment * kBmpRowAlignment;
  const uint64_t image_size = row_bytes * height;
  const UINTN buffer_size =
      std::max<UINTN>(kMinimumImageBuffer, sizeof(BMP_FILE_HEADER) + image_size);
  auto* bmp = static_cast<uint8_t*>(AllocZeroedBuffer(buffer_size));
  if (bmp == nullptr) return nullptr;
  BMP_FILE_HEADER header = {};
  header.signature[0] = 'B';
  header.signature[1] = 'M';
  header.file_size = static_cast<uint32_t>(image_size + sizeof(header));
  header.pixel_offset = sizeof(header);
  header.dib_header_size = kDibHeaderBytes;
  header.width = static_cast<int32_t>(width);
  header.height = static_cast<int32_t>(height);
  header.planes = 1;
  header.bits_per_pixel = kBmpBitsPerPixel;
  header.image_size = static_cast<uint32_t>(image_size);
  std::memcpy(bmp, &header, sizeof(header));
  for (UINTN row = 0; row < height; ++row) {
    uint8_t* out = bmp + sizeof(header) + (height - 1 - row) * row_bytes;
    const EFI_GRAPHICS_OUTPUT_BLT_PIXEL* in = screen.get() + row * width;
    for (UINTN column = 0; column < width; ++column) {
      *out++ = in[column].blue;
      *out++ = in[column].green;
      *out++ = in[column].red;
    }
  }
  return bmp;
}

void BuildBgrtTable(EFI_ACPI_BOOT_GRAPHICS_RESOURCE_TABLE* table, uint64_t image_address,
                    uint32_t offset_x, uint32_t offset_y) {
  *table = {};
  table->header.signature = kBgrtSignature;
  table->header.length = sizeof(*table);
  table->header.revision = kBgrtRevision;
  std::memcpy(table->header.oem_id, kOemId, sizeof(kOemId));
  std::memcpy(table->header.oem_table_id, kOemTableId, sizeof(kOemTableId));
  table->header.oem_revision = kOemRevision;
  table->header.creator_id = kCreatorId;
  table->header.creator_revision = kCreatorRevision;
  table->version = kBgrtVersion;
  table->status = kBgrtDisplayed;
  table->image_type = kBgrtImageTypeBmp;
  table->image_address = image_address;
  table->image_offset_x = offset_x;
  table->image_offset_y = offset_y;
  UpdateChecksum(table);
}

void InstallBgrtTable(uint8_t* image, uint32_t offset_x, uint32_t offset_y) {
  EFI_ACPI_TABLE_PROTOCOL* acpi = FindAcpiTable();
  PoolPtr<uint8_t> owned_image(image);
  if (acpi == nullptr) return;
  PoolPtr<EFI_ACPI_BOOT_GRAPHICS_RESOURCE_TABLE> table =
      AllocatePool<EFI_ACPI_BOOT_GRAPHICS_RESOURCE_TABLE>(
          sizeof(EFI_ACPI_BOOT_GRAPHICS_RESOURCE_TABLE));
  if (table == nullptr) return;
  BuildBgrtTable(table.get(), reinterpret_cast<uint64_t>(image), offset_x, offset_y);
  UINTN key = 0;
  if (EFI_ERROR(acpi->install_acpi_table(acpi, table.get(), sizeof(*table), &key))) return;
  if (gBootLogoTable != nullptr) {
    acpi->uninstall_acpi_table(acpi, gBootLogoTableKey);
    FreePoolBuffer(reinterpret_cast<void*>(gBootLogoTable->image_address));
    FreePoolBuffer(gBootLogoTable);
  }
  static_cast<void>(owned_image.release());  // the table's image address owns it now
  gBootLogoTable = table.release();
  gBootLogoTableKey = key;
}

void InvalidateBootLogo() {
  if (gBootLogoTable == nullptr) return;
  gBootLogoTable->status &= static_cast<uint8_t>(~kBgrtDisplayed);
  UpdateChecksum(gBootLogoTable);
  EFI_ACPI_TABLE_PROTOCOL* acpi = FindAcpiTable();
  if (acpi == nullptr || EFI_ERROR(acpi->uninstall_acpi_table(acpi, gBootLogoTableKey))) return;
  UINTN key = 0;
  if (!EFI_ERROR(acpi->install_acpi_table(acpi, gBootLogoTable, sizeof(*gBootLogoTable), &key))) {
    gBootLogoTableKey = key;
  }
}

void RemoveBgrtTable() {
  if (gBootLogoTable == nullptr) return;
  EFI_ACPI_TABLE_PROTOCOL* acpi = FindAcpiTable();
  if (acpi == nullptr || EFI_ERROR(acpi->uninstall_acpi_table(acpi, gBootLogoTableKey))) return;
  FreePoolBuffer(reinterpret_cast<void*>(gBootLogoTable->image_address));
  FreeAndNull(&gBootLogoTable);
}

void RestorePostGraphicsMode() {
  if (gLogoScreenWidth == 0 || gLogoScreenHeight == 0) return;
  UINTN width = 0, height = 0;
  GetGopResolution(&width, &height);
  if (width != gLogoScreenWidth || height != gLogoScreenHeight) {
    SetClosestGopMode(gLogoScreenWidth, gLogoScreenHeight);
  }
}
