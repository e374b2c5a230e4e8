#include <cstring>
#include <optional>

#include "browser/lib/jpeg/jpeg_headers.h"
#include "browser/lib/jpeg/jpeg_scan.h"
#include "browser/lib/pool.h"
#include "post/flow/logo_decoders.h"

namespace {

// The logo files are plain baseline JPEGs of any origin: restart intervals are followed, and a
// segment of a kind outside the subset makes the file unusable.
constexpr JPEG_PARSE_RULES kLogoRules = {.skip_unknown = false};

constexpr uint32_t kAreaAlignment = 16;

struct JPEG_AREA {
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL* pixels;
  uint32_t row_length;
  uint32_t rows;
};

uint32_t RoundUp(uint32_t value) {
  return (value + kAreaAlignment - 1) / kAreaAlignment * kAreaAlignment;
}

void StoreJpegBlock(void* context, uint32_t x, uint32_t y,
                    const uint32_t (&block)[kJpegBlockSize]) {
  JPEG_AREA& area = *static_cast<JPEG_AREA*>(context);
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

LogoRefusal RefusalOf(JpegRefusal refusal) {
  switch (refusal) {
    case JpegRefusal::kProgressive:
      return LogoRefusal::kJpegProgressive;
    case JpegRefusal::kOtherKind:
      return LogoRefusal::kJpegKind;
    case JpegRefusal::kDamaged:
      break;
  }
  return LogoRefusal::kDamaged;
}

}  // namespace

EFI_STATUS DecodeJpegImage(ByteSpan file, EFI_GRAPHICS_OUTPUT_BLT_PIXEL** pixels,
                           UINTN* buffer_size, uint32_t* height, uint32_t* width,
                           uint32_t* row_length, LogoRefusal* refusal) {
  if (pixels == nullptr || buffer_size == nullptr || height == nullptr || width == nullptr ||
      row_length == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  // Every decode starts from the file alone: no table, predictor or frame of an earlier one. A
  // file cut short, or of a sampling the scan cannot take, is refused rather than half drawn.
  LogoRefusal ignored = LogoRefusal::kNone;
  LogoRefusal& why = refusal != nullptr ? *refusal : ignored;
  why = LogoRefusal::kNone;
  JpegRefusal header_refusal = JpegRefusal::kDamaged;
  const std::optional<JPEG_HEADERS> headers = ParseJpegHeaders(file, kLogoRules, &header_refusal);
  if (!headers) {
    why = RefusalOf(header_refusal);
    return EFI_UNSUPPORTED;
  }
  JPEG_AREA area = {nullptr, RoundUp(headers->width), RoundUp(headers->height)};
  const uint64_t area_pixels = uint64_t{area.row_length} * area.rows;
  if (area_pixels >= kMaxLogoPixels) {
    why = LogoRefusal::kTooLarge;
    return EFI_UNSUPPORTED;
  }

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
  const JpegScanResult scanned = DecodeJpegScan(*headers, StoreJpegBlock, &area);
  if (scanned != JpegScanResult::kDecoded) {
    why = scanned == JpegScanResult::kCutShort ? LogoRefusal::kDamaged : LogoRefusal::kJpegKind;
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
