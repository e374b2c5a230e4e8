#include <algorithm>
#include <cstring>
#include <optional>

#include "browser/lib/pool.h"
#include "post/flow/logo_decoders.h"

namespace {

constexpr uint8_t kBmpSignature[] = {'B', 'M'};
constexpr size_t kPixelOffsetField = 10;
constexpr size_t kWidthField = 18;
constexpr size_t kBitsPerPixelField = 28;
constexpr size_t kPaletteOffset = 54;  // after the 14-byte file header and a 40-byte DIB header
constexpr uint32_t kUncompressed = 0;
constexpr uint64_t kRowAlignment = 4;
constexpr uint64_t kPaletteEntryBytes = 4;
constexpr uint64_t kBitsPerByte = 8;

struct BMP_HEADER {
  uint32_t pixel_offset;
  uint32_t width;
  uint32_t height;
  uint16_t bits_per_pixel;
  uint32_t compression;
};

std::optional<BMP_HEADER> ReadHeader(ByteSpan file) {
  ByteReader reader(file);
  const ByteSpan signature = reader.Bytes(sizeof(kBmpSignature));
  if (reader.Failed() || std::memcmp(signature.data(), kBmpSignature, sizeof(kBmpSignature)) != 0) {
    return std::nullopt;
  }
  BMP_HEADER header = {};
  reader.Seek(kPixelOffsetField);
  header.pixel_offset = reader.Le32();
  reader.Seek(kWidthField);
  header.width = reader.Le32();
  header.height = reader.Le32();
  reader.Seek(kBitsPerPixelField);
  header.bits_per_pixel = reader.Le16();
  header.compression = reader.Le32();
  if (reader.Failed()) return std::nullopt;
  return header;
}

bool IsSupportedDepth(uint16_t bits) {
  return bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32;
}

// The palette lies between the header and the pixel rows, and a depth of n bits names at most
// 2^n entries of it.
uint64_t PaletteEntries(const BMP_HEADER& header, ByteSpan file) {
  if (header.bits_per_pixel > 8) return 0;
  const uint64_t end = std::min<uint64_t>(header.pixel_offset, file.size());
  if (end <= kPaletteOffset) return 0;
  return std::min<uint64_t>((end - kPaletteOffset) / kPaletteEntryBytes,
                            uint64_t{1} << header.bits_per_pixel);
}

// The palette index of pixel `x` of a row of 1, 4 or 8 bits per pixel, most significant first.
uint32_t PaletteIndex(const uint8_t* row, uint32_t x, uint16_t bits) {
  const uint32_t bit = x * bits;
  const uint32_t shift = static_cast<uint32_t>(kBitsPerByte) - bits - bit % kBitsPerByte;
  return (row[bit / kBitsPerByte] >> shift) & ((1u << bits) - 1);
}

// Decodes every row into `out`; false for a palette index outside the palette.
bool DecodeRows(const BMP_HEADER& header, ByteSpan file, uint64_t row_bytes,
                EFI_GRAPHICS_OUTPUT_BLT_PIXEL* out) {
  const uint64_t palette_entries = PaletteEntries(header, file);
  const uint8_t* palette = file.data() + kPaletteOffset;
  for (uint32_t file_row = 0; file_row < header.height; ++file_row) {
    const uint8_t* row = file.data() + header.pixel_offset + file_row * row_bytes;
    EFI_GRAPHICS_OUTPUT_BLT_PIXEL* line =
        out + static_cast<uint64_t>(header.height - 1 - file_row) * header.width;
    for (uint32_t x = 0; x < header.width; ++x) {
      EFI_GRAPHICS_OUTPUT_BLT_PIXEL& pixel = line[x];
      switch (header.bits_per_pixel) {
        case 24:
        case 32: {
          const uint8_t* source = row + static_cast<uint64_t>(x) * (header.bits_per_pixel / 8);
          pixel = {source[0], source[1], source[2], 0};
          break;
        }
        default: {
          const uint32_t index = PaletteIndex(row, x, header.bits_per_pixel);
          if (index >= palette_entries) return false;
          const uint8_t* entry = palette + index * kPaletteEntryBytes;
          pixel = {entry[0], entry[1], entry[2], 0};
          break;
        }
      }
    }
  }
  return true;
}

}  // namespace

EFI_STATUS DecodeBmpImage(ByteSpan file, EFI_GRAPHICS_OUTPUT_BLT_PIXEL** pixels, UINTN* buffer_size,
                          UINTN* height, UINTN* width) {
  if (pixels == nullptr || buffer_size == nullptr || height == nullptr || width == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  const std::optional<BMP_HEADER> header = ReadHeader(file);
  if (!header || header->compression != kUncompressed || !IsSupportedDepth(header->bits_per_pixel))
    return EFI_UNSUPPORTED;
  const uint64_t pixel_count = uint64_t{header->width} * header->height;
  if (pixel_count == 0 || pixel_count >= kMaxLogoPixels) return EFI_UNSUPPORTED;
  const uint64_t row_bits = uint64_t{header->width} * header->bits_per_pixel;
  const uint64_t row_bytes = (row_bits + kRowAlignment * kBitsPerByte - 1) /
                             (kRowAlignment * kBitsPerByte) * kRowAlignment;
  // Every row must lie in the file: a file cut short is refused, not half drawn.
  if (header->pixel_offset + row_bytes * header->height > file.size()) return EFI_UNSUPPORTED;

  const UINTN needed = pixel_count * sizeof(EFI_GRAPHICS_OUTPUT_BLT_PIXEL);
  PoolPtr<EFI_GRAPHICS_OUTPUT_BLT_PIXEL> allocated;
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL* out = *pixels;
  if (out != nullptr) {
    if (*buffer_size < needed) {
      *buffer_size = needed;
      return EFI_BUFFER_TOO_SMALL;
    }
  } else {
    allocated = AllocatePool<EFI_GRAPHICS_OUTPUT_BLT_PIXEL>(needed);
    if (allocated == nullptr) return EFI_OUT_OF_RESOURCES;
    out = allocated.get();
  }
  if (!DecodeRows(*header, file, row_bytes, out)) return EFI_UNSUPPORTED;
  if (allocated != nullptr) {
    *pixels = allocated.release();
    *buffer_size = needed;
  }
  *height = header->height;
  *width = header->width;
  return EFI_SUCCESS;
}
