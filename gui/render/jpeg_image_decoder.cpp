#include "gui/render/jpeg_image_decoder.h"

#include <cstring>
#include <memory>
#include <new>

#include "browser/lib/jpeg/jpeg_headers.h"
#include "browser/lib/jpeg/jpeg_scan.h"
#include "include/core/SkColorPriv.h"

namespace {

constexpr U8CPU kOpaqueAlpha = 0xFF;
constexpr JPEG_PARSE_RULES kFrontEndRules = {.skip_unknown = true};

struct RGB_TARGET {
  uint8_t* output;
  uint32_t width;
  uint32_t height;
};

void StoreRgbBlock(void* context, uint32_t x, uint32_t y,
                   const uint32_t (&pixels)[kJpegBlockSize]) {
  const RGB_TARGET& target = *static_cast<const RGB_TARGET*>(context);
  for (uint32_t row = 0; row < kJpegBlockSide && y + row < target.height; ++row) {
    uint8_t* line = target.output + (static_cast<size_t>(y + row) * target.width + x) * kRgbBytes;
    for (uint32_t column = 0; column < kJpegBlockSide && x + column < target.width; ++column) {
      const uint32_t pixel = pixels[row * kJpegBlockSide + column];
      line[column * kRgbBytes + 0] = static_cast<uint8_t>(pixel >> 16);
      line[column * kRgbBytes + 1] = static_cast<uint8_t>(pixel >> 8);
      line[column * kRgbBytes + 2] = static_cast<uint8_t>(pixel);
    }
  }
}

uint32_t PadToMcu(uint32_t size) { return (size + kJpegPadding - 1) / kJpegPadding * kJpegPadding; }

// The whole stream in one buffer, or null.
std::unique_ptr<uint8_t[]> ReadWholeStream(SkStream* stream, size_t* size) {
  if (!stream->hasLength()) return nullptr;
  *size = stream->getLength();
  if (*size == 0 || *size > kMaxEncodedImageBytes) return nullptr;
  std::unique_ptr<uint8_t[]> data(new (std::nothrow) uint8_t[*size]);
  if (data == nullptr || stream->read(data.get(), *size) != *size) return nullptr;
  return data;
}

}  // namespace

std::optional<JPEG_HEADERS> ParseJpegMarkers(ByteSpan file) {
  return ParseJpegHeaders(file, kFrontEndRules);
}

bool DecodeJpegRgb(ByteSpan file, uint8_t* output, uint32_t width, uint32_t height) {
  const std::optional<JPEG_HEADERS> headers = ParseJpegMarkers(file);
  if (!headers || output == nullptr) return false;
  RGB_TARGET target = {output, width, height};
  // A picture cut short or of a sampling the scan cannot take would show wrong: it is refused.
  return DecodeJpegScan(*headers, StoreRgbBlock, &target) == JpegScanResult::kDecoded;
}

bool CJpegImageDecoder::Decode(std::unique_ptr<SkStream> stream, SkBitmap* bitmap) {
  bitmap->reset();
  size_t size = 0;
  std::unique_ptr<uint8_t[]> data = ReadWholeStream(stream.get(), &size);
  if (data == nullptr) return false;
  const ByteSpan file(data.get(), size);
  const std::optional<JPEG_HEADERS> headers = ParseJpegMarkers(file);
  if (!headers) return false;
  const uint32_t width = headers->width;
  const uint32_t height = headers->height;
  const uint32_t padded_width = PadToMcu(width);
  const uint32_t padded_height = PadToMcu(height);
  const uint64_t padded_pixels = static_cast<uint64_t>(padded_width) * padded_height;
  if (padded_pixels > kMaxDecodedPixels || !IsDecodableSize(width, height)) return false;
  const size_t rgb_size = static_cast<size_t>(padded_pixels) * kRgbBytes;
  std::unique_ptr<uint8_t[]> rgb(new (std::nothrow) uint8_t[rgb_size]());
  if (rgb == nullptr || !DecodeJpegRgb(file, rgb.get(), padded_width, padded_height)) return false;

  if (!bitmap->tryAllocPixels(SkImageInfo::MakeN32(
          static_cast<int>(width), static_cast<int>(height), kOpaque_SkAlphaType))) {
    return false;
  }
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* source = rgb.get() + static_cast<size_t>(y) * padded_width * kRgbBytes;
    uint32_t* row = bitmap->getAddr32(0, static_cast<int>(y));
    for (uint32_t x = 0; x < width; ++x) {
      const uint8_t* rgb_pixel = source + x * kRgbBytes;
      row[x] = SkPackARGB32(kOpaqueAlpha, rgb_pixel[0], rgb_pixel[1], rgb_pixel[2]);
    }
  }
  bitmap->setImmutable();
  return true;
}
