#include <algorithm>
#include <cstring>
#include <optional>

#include "browser/lib/pool.h"
#include "post/flow/logo_decoders.h"

namespace {

constexpr uint8_t kBmpSignature[] = {'B', 'M'};
constexpr size_t kPixelOffsetField = 10;
constexpr size_t kFileHeaderBytes = 14;  // the header's size field follows it
constexpr size_t kWidthField = 18;
constexpr size_t kBitsPerPixelField = 28;
constexpr size_t kColoursUsedField = 46;
constexpr size_t kMasksField = 54;  // red, green and blue masks, after a 40-byte header
// The headers of the Windows kinds: 40 bytes, then with masks, colour space and profile.
constexpr uint32_t kInfoHeaderBytes = 40;
constexpr uint32_t kMaxHeaderBytes = 124;
constexpr uint32_t kUncompressed = 0;
constexpr uint32_t kRunLength8 = 1;
constexpr uint32_t kRunLength4 = 2;
constexpr uint32_t kBitFields = 3;
constexpr uint64_t kRowAlignment = 4;
constexpr uint64_t kPaletteEntryBytes = 4;
constexpr uint64_t kBitsPerByte = 8;
constexpr uint32_t kMaskCount = 3;
constexpr uint32_t kMaxChannel = 255;
// A 16-bit file without masks holds 5 bits of each colour, red highest.
constexpr uint32_t kRgb555Masks[kMaskCount] = {0x7C00, 0x03E0, 0x001F};
constexpr uint32_t kRgb888Masks[kMaskCount] = {0xFF0000, 0x00FF00, 0x0000FF};

// Codes that follow a zero count in run-length data.
constexpr uint8_t kEndOfLine = 0;
constexpr uint8_t kEndOfBitmap = 1;
constexpr uint8_t kDelta = 2;
constexpr uint64_t kMaxRunPixels = 255;

struct BMP_HEADER {
  uint32_t pixel_offset;
  uint32_t header_bytes;
  uint32_t width;
  uint32_t height;
  bool top_down;  // a negative height in the file: the first row is the top one
  uint16_t bits_per_pixel;
  uint32_t compression;
  uint32_t colours_used;
  uint32_t masks[kMaskCount];  // red, green, blue
};

bool ReadMasks(ByteSpan file, BMP_HEADER* header) {
  if (header->compression != kBitFields) {
    const uint32_t* masks = header->bits_per_pixel == 16 ? kRgb555Masks : kRgb888Masks;
    std::copy(masks, masks + kMaskCount, header->masks);
    return true;
  }
  // With a 40-byte header the masks follow it; longer headers hold them at the same place.
  ByteReader reader(file);
  reader.Seek(kMasksField);
  for (uint32_t& mask : header->masks) mask = reader.Le32();
  return !reader.Failed();
}

// *refusal is left as it is for a damaged header.
std::optional<BMP_HEADER> ReadHeader(ByteSpan file, LogoRefusal* refusal) {
  ByteReader reader(file);
  const ByteSpan signature = reader.Bytes(sizeof(kBmpSignature));
  if (reader.Failed() || std::memcmp(signature.data(), kBmpSignature, sizeof(kBmpSignature)) != 0) {
    return std::nullopt;
  }
  BMP_HEADER header = {};
  reader.Seek(kPixelOffsetField);
  header.pixel_offset = reader.Le32();
  header.header_bytes = reader.Le32();
  reader.Seek(kWidthField);
  const int32_t width = static_cast<int32_t>(reader.Le32());
  const int32_t height = static_cast<int32_t>(reader.Le32());
  reader.Seek(kBitsPerPixelField);
  header.bits_per_pixel = reader.Le16();
  header.compression = reader.Le32();
  reader.Seek(kColoursUsedField);
  header.colours_used = reader.Le32();
  if (reader.Failed()) return std::nullopt;
  // Another size of header is another kind of file (the older 12 and 64-byte ones).
  if (header.header_bytes < kInfoHeaderBytes || header.header_bytes > kMaxHeaderBytes) {
    *refusal = LogoRefusal::kBmpKind;
    return std::nullopt;
  }
  if (width <= 0 || height == 0 || height == INT32_MIN) return std::nullopt;
  header.width = static_cast<uint32_t>(width);
  header.top_down = height < 0;
  header.height = static_cast<uint32_t>(height < 0 ? -height : height);
  if (!ReadMasks(file, &header)) return std::nullopt;
  return header;
}

// The depths each kind of data comes in; run-length data run from the bottom row only.
bool IsSupportedKind(const BMP_HEADER& header) {
  const uint16_t bits = header.bits_per_pixel;
  switch (header.compression) {
    case kUncompressed:
      return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
    case kRunLength8:
      return bits == 8 && !header.top_down;
    case kRunLength4:
      return bits == 4 && !header.top_down;
    case kBitFields:
      return bits == 16 || bits == 32;
    default:
      return false;
  }
}

// The palette follows the header (and the masks that follow a 40-byte one), lies before the
// pixel rows, and a depth of n bits names at most 2^n entries of it.
struct PALETTE {
  const uint8_t* entries;
  uint64_t count;
};

PALETTE ReadPalette(const BMP_HEADER& header, ByteSpan file) {
  if (header.bits_per_pixel > 8) return {nullptr, 0};
  uint64_t start = kFileHeaderBytes + header.header_bytes;
  if (header.compression == kBitFields && header.header_bytes == kInfoHeaderBytes) {
    start += kMaskCount * sizeof(uint32_t);
  }
  const uint64_t end = std::min<uint64_t>(header.pixel_offset, file.size());
  if (end <= start) return {nullptr, 0};
  uint64_t count =
      std::min<uint64_t>((end - start) / kPaletteEntryBytes, uint64_t{1} << header.bits_per_pixel);
  if (header.colours_used != 0) count = std::min<uint64_t>(count, header.colours_used);
  return {file.data() + start, count};
}

// The palette index of pixel `x` of a row of 1, 4 or 8 bits per pixel, most significant first.
uint32_t PaletteIndex(const uint8_t* row, uint32_t x, uint16_t bits) {
  const uint32_t bit = x * bits;
  const uint32_t shift = static_cast<uint32_t>(kBitsPerByte) - bits - bit % kBitsPerByte;
  return (row[bit / kBitsPerByte] >> shift) & ((1u << bits) - 1);
}

// One colour of a pixel under its mask, scaled to 8 bits; an empty mask gives 0.
uint8_t MaskedChannel(uint32_t value, uint32_t mask) {
  if (mask == 0) return 0;
  const int shift = __builtin_ctz(mask);
  const uint64_t top = mask >> shift;
  return static_cast<uint8_t>(((value & mask) >> shift) * uint64_t{kMaxChannel} / top);
}

struct BMP_CANVAS {
  const BMP_HEADER& header;
  PALETTE palette;
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL* out;

  // Row `file_row` of the file's order in the picture, top row first.
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL* Line(uint32_t file_row) const {
    const uint32_t row = header.top_down ? file_row : header.height - 1 - file_row;
    return out + static_cast<uint64_t>(row) * header.width;
  }
  // False for an index outside the palette.
  bool PutIndex(EFI_GRAPHICS_OUTPUT_BLT_PIXEL* pixel, uint32_t index) const {
    if (index >= palette.count) return false;
    const uint8_t* entry = palette.entries + index * kPaletteEntryBytes;
    *pixel = {entry[0], entry[1], entry[2], 0};
    return true;
  }
};

uint64_t RowBytes(const BMP_HEADER& header) {
  const uint64_t row_bits = uint64_t{header.width} * header.bits_per_pixel;
  return (row_bits + kRowAlignment * kBitsPerByte - 1) / (kRowAlignment * kBitsPerByte) *
         kRowAlignment;
}

// Uncompressed rows, each padded to 4 bytes; every row must lie in the file.
bool DecodeRows(const BMP_CANVAS& canvas, ByteSpan file) {
  const BMP_HEADER& header = canvas.header;
  const uint64_t row_bytes = RowBytes(header);
  const uint32_t bytes_per_pixel = header.bits_per_pixel / 8;
  for (uint32_t file_row = 0; file_row < header.height; ++file_row) {
    const uint8_t* row = file.data() + header.pixel_offset + file_row * row_bytes;
    EFI_GRAPHICS_OUTPUT_BLT_PIXEL* line = canvas.Line(file_row);
    for (uint32_t x = 0; x < header.width; ++x) {
      if (header.bits_per_pixel <= 8) {
        if (!canvas.PutIndex(&line[x], PaletteIndex(row, x, header.bits_per_pixel))) return false;
        continue;
      }
      const uint8_t* source = row + static_cast<uint64_t>(x) * bytes_per_pixel;
      if (header.bits_per_pixel == 24) {
        line[x] = {source[0], source[1], source[2], 0};
        continue;
      }
      uint32_t value = 0;
      std::memcpy(&value, source, bytes_per_pixel);  // little-endian, as the file stores it
      line[x] = {MaskedChannel(value, header.masks[2]), MaskedChannel(value, header.masks[1]),
                 MaskedChannel(value, header.masks[0]), 0};
    }
  }
  return true;
}

// Run-length data of 8 or 4 bits per pixel, from the bottom row up. Pixels that the data skip
// stay black. False for data that run past the file or name an index outside the palette.
bool DecodeRunLength(const BMP_CANVAS& canvas, ByteSpan file) {
  const BMP_HEADER& header = canvas.header;
  const bool nibbles = header.compression == kRunLength4;
  ByteReader reader(file.subspan(header.pixel_offset));
  uint32_t x = 0, row = 0;
  // A pixel outside the picture is dropped, as the data of some writers run one past a row.
  auto put = [&](uint32_t index) {
    if (x < header.width && row < header.height && !canvas.PutIndex(&canvas.Line(row)[x], index))
      return false;
    ++x;
    return true;
  };
  while (row < header.height) {
    const uint8_t count = reader.Le8();
    const uint8_t value = reader.Le8();
    if (reader.Failed()) return false;
    if (count > 0) {
      for (uint32_t i = 0; i < count; ++i) {
        const uint32_t index = nibbles ? (i % 2 == 0 ? value >> 4 : value & 0x0F) : value;
        if (!put(index)) return false;
      }
      continue;
    }
    if (value == kEndOfLine) {
      x = 0;
      ++row;
    } else if (value == kEndOfBitmap) {
      return true;
    } else if (value == kDelta) {
      x += reader.Le8();
      row += reader.Le8();
      if (reader.Failed()) return false;
    } else {
      // `value` pixels given one by one, their bytes padded to a multiple of two.
      const uint32_t bytes = nibbles ? (value + 1u) / 2 : value;
      const ByteSpan literal = reader.Bytes(bytes);
      reader.Skip(bytes % 2);
      if (reader.Failed()) return false;
      for (uint32_t i = 0; i < value; ++i) {
        const uint32_t index =
            nibbles ? (i % 2 == 0 ? literal[i / 2] >> 4 : literal[i / 2] & 0x0F) : literal[i];
        if (!put(index)) return false;
      }
    }
  }
  return true;
}

}  // namespace

EFI_STATUS DecodeBmpImage(ByteSpan file, EFI_GRAPHICS_OUTPUT_BLT_PIXEL** pixels, UINTN* buffer_size,
                          UINTN* height, UINTN* width, LogoRefusal* refusal) {
  if (pixels == nullptr || buffer_size == nullptr || height == nullptr || width == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  LogoRefusal ignored = LogoRefusal::kNone;
  LogoRefusal& why = refusal != nullptr ? *refusal : ignored;
  why = LogoRefusal::kDamaged;
  const std::optional<BMP_HEADER> header = ReadHeader(file, &why);
  if (!header) return EFI_UNSUPPORTED;
  if (!IsSupportedKind(*header)) {
    why = LogoRefusal::kBmpKind;
    return EFI_UNSUPPORTED;
  }
  const uint64_t pixel_count = uint64_t{header->width} * header->height;
  if (pixel_count >= kMaxLogoPixels) {
    why = LogoRefusal::kTooLarge;
    return EFI_UNSUPPORTED;
  }
  const bool run_length = header->compression == kRunLength8 || header->compression == kRunLength4;
  // Every row must lie in the file: a file cut short is refused, not half drawn. Run-length data
  // give at most 255 pixels for two bytes; a picture larger than its data could fill is refused
  // before its pixels are allocated.
  if (!run_length && header->pixel_offset + RowBytes(*header) * header->height > file.size()) {
    return EFI_UNSUPPORTED;
  }
  if (run_length && (header->pixel_offset > file.size() ||
                     pixel_count > (file.size() - header->pixel_offset) / 2 * kMaxRunPixels)) {
    return EFI_UNSUPPORTED;
  }

  const UINTN needed = pixel_count * sizeof(EFI_GRAPHICS_OUTPUT_BLT_PIXEL);
  PoolPtr<EFI_GRAPHICS_OUTPUT_BLT_PIXEL> allocated;
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL* out = *pixels;
  if (out != nullptr) {
    if (*buffer_size < needed) {
      *buffer_size = needed;
      why = LogoRefusal::kNone;
      return EFI_BUFFER_TOO_SMALL;
    }
  } else {
    allocated = AllocatePool<EFI_GRAPHICS_OUTPUT_BLT_PIXEL>(needed);
    if (allocated == nullptr) {
      why = LogoRefusal::kNone;
      return EFI_OUT_OF_RESOURCES;
    }
    out = allocated.get();
  }
  const BMP_CANVAS canvas = {*header, ReadPalette(*header, file), out};
  if (run_length) {
    std::memset(out, 0, needed);
    if (!DecodeRunLength(canvas, file)) return EFI_UNSUPPORTED;
  } else if (!DecodeRows(canvas, file)) {
    return EFI_UNSUPPORTED;
  }
  if (allocated != nullptr) {
    *pixels = allocated.release();
    *buffer_size = needed;
  }
  why = LogoRefusal::kNone;
  *height = header->height;
  *width = header->width;
  return EFI_SUCCESS;
}
