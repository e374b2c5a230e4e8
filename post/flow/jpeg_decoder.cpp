#include <cstring>
#include <optional>

#include "browser/lib/jpeg/jpeg_headers.h"
#include "browser/lib/jpeg/jpeg_scan.h"
#include "browser/lib/pool.h"
#include "post/flow/logo_decoders.h"

namespace {

// The logo files are plain baseline JPEGs of any origin: no JFIF marker is required, restart
// intervals are followed, and a segment of a kind outside the subset makes the file unusable.
constexpr JPEG_PARSE_RULES kLogoRules = {
    .require_jfif = false, .allow_restarts = true, .skip_unknown = false};

constexpr uint32_t kAreaAlignment = 16;
constexpr uint8_t kMarkerPrefix = 0xFF;
constexpr uint8_t kEndOfImage = 0xD9;

struct JPEG_AREA {
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL* pixels;
  uint32_t row_length;
  uint32_t rows;
  uint64_t blocks_stored;
};

uint32_t RoundUp(uint32_t value) {
  return (value + kAreaAlignment - 1) / kAreaAlignment * kAreaAlignment;
}

void StoreJpegBlock(void* context, uint32_t x, uint32_t y,
                    const uint32_t (&block)[kJpegBlockSize]) {
  JPEG_AREA& area = *static_cast<JPEG_AREA*>(context);
  ++area.blocks_stored;
  for (int row = 0; row < kJpegBlockSide; ++row) {
    if (y + row >= area.rows) break;
    for (int column = 0; column < kJpegBlockSide; ++column) {
      if (x + column >= area.row_length) break;
      const uint32_t pixel = block[row * kJpegBlockSide + column];
      std::memcpy(&area.pixels[uint64_t{y + row} * area.row_length + x + column], &pixel,
                  sizeof(pixel));
    }
  }
}

// A table slot that no table of the file filled: a duplicated or unknown id left it empty.
bool HasEmptyTable(const JPEG_HEADERS& headers) {
  for (const JPEG_HUFFMAN_TABLE& table : headers.huffman) {
    if (table[0].length == kHuffmanTableEnd) return true;
  }
  for (const auto& quant : headers.quant) {
    bool all_zero = true;
    for (const uint8_t value : quant) all_zero = all_zero && value == 0;
    if (all_zero) return true;
  }
  return false;
}

// The scan's data end with the end-of-image marker; a file without one was cut short.
bool EndsWithEndOfImage(ByteSpan scan) {
  for (size_t at = 0; at + 1 < scan.size(); ++at) {
    if (scan[at] == kMarkerPrefix && scan[at + 1] == kEndOfImage) return true;
  }
  return false;
}

// The 8 x 8 blocks of the MCUs that cover the picture.
uint64_t ExpectedBlocks(const JPEG_HEADERS& headers) {
  const bool subsampled = headers.sampling[0] != 0x11;
  const uint32_t mcu = subsampled ? 2 * kJpegBlockSide : kJpegBlockSide;
  const uint64_t mcus =
      uint64_t{(headers.width + mcu - 1u) / mcu} * ((headers.height + mcu - 1u) / mcu);
  return mcus * (subsampled ? 4 : 1);
}

}  // namespace

EFI_STATUS DecodeJpegImage(ByteSpan file, EFI_GRAPHICS_OUTPUT_BLT_PIXEL** pixels,
                           UINTN* buffer_size, uint32_t* height, uint32_t* width,
                           uint32_t* row_length) {
  if (pixels == nullptr || buffer_size == nullptr || height == nullptr || width == nullptr ||
      row_length == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  // Every decode starts from the file alone: no table, predictor or frame of an earlier one.
  const std::optional<JPEG_HEADERS> headers = ParseJpegHeaders(file, kLogoRules);
  if (!headers || HasEmptyTable(*headers) || !EndsWithEndOfImage(headers->scan)) {
    return EFI_UNSUPPORTED;
  }
  JPEG_AREA area = {nullptr, RoundUp(headers->width), RoundUp(headers->height), 0};
  const uint64_t area_pixels = uint64_t{area.row_length} * area.rows;
  if (area_pixels >= kMaxLogoPixels) return EFI_UNSUPPORTED;

  const UINTN needed = area_pixels * sizeof(EFI_GRAPHICS_OUTPUT_BLT_PIXEL);
  PoolPtr<EFI_GRAPHICS_OUTPUT_BLT_PIXEL> allocated;
  area.pixels = *pixels;
  if (area.pixels != nullptr) {
    if (*buffer_size < needed) {
      *buffer_size = needed;
      return EFI_BUFFER_TOO_SMALL;
    }
  } else {
    allocated = AllocatePool<EFI_GRAPHICS_OUTPUT_BLT_PIXEL>(needed);
    if (allocated == nullptr) return EFI_OUT_OF_RESOURCES;
    area.pixels = allocated.get();
  }
  std::memset(area.pixels, 0, needed);
  *row_length = area.row_length;
  if (DecodeJpegScan(*headers, StoreJpegBlock, &area) != JpegScanResult::kDecoded ||
      area.blocks_stored != ExpectedBlocks(*headers)) {
    return EFI_UNSUPPORTED;
  }

  // Rows move towards the start, each to a place at or before its own, so copying them in row
  // order never overwrites a row not yet moved.
  for (uint32_t row = 1; row < headers->height; ++row) {
    std::memmove(area.pixels + uint64_t{row} * headers->width,
                 area.pixels + uint64_t{row} * area.row_length,
                 headers->width * sizeof(EFI_GRAPHICS_OUTPUT_BLT_PIXEL));
  }
  if (allocated != nullptr) {
    *pixels = allocated.release();
    *buffer_size = needed;
  }
  *height = headers->height;
  *width = headers->width;
  *row_length = headers->width;
  return EFI_SUCCESS;
}
