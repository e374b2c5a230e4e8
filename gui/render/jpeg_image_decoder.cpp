#include "gui/render/jpeg_image_decoder.h"

#include <algorithm>
#include <memory>
#include <new>

#include "browser/lib/jpeg/jpeg_headers.h"
#include "browser/lib/jpeg/jpeg_scan.h"
#include "include/core/SkColorPriv.h"

namespace {

constexpr U8CPU kOpaqueAlpha = 0xFF;
constexpr JPEG_PARSE_RULES kFrontEndRules = {.skip_unknown = true};
constexpr uint32_t kChannelMask = 0xFF;

// Writes the part of a block that lies inside the bitmap; blocks of the MCU padding are dropped.
void StoreBlock(void* context, uint32_t x, uint32_t y, const uint32_t (&pixels)[kJpegBlockSize]) {
  const SkBitmap& bitmap = *static_cast<const SkBitmap*>(context);
  const auto width = static_cast<uint32_t>(bitmap.width());
  const auto height = static_cast<uint32_t>(bitmap.height());
  if (x >= width || y >= height) return;
  const uint32_t columns = std::min<uint32_t>(kJpegBlockSide, width - x);
  const uint32_t rows = std::min<uint32_t>(kJpegBlockSide, height - y);
  for (uint32_t row = 0; row < rows; ++row) {
    uint32_t* line = bitmap.getAddr32(static_cast<int>(x), static_cast<int>(y + row));
    const uint32_t* source = pixels + row * kJpegBlockSide;
    for (uint32_t column = 0; column < columns; ++column) {
      const uint32_t pixel = source[column];
      line[column] = SkPackARGB32(kOpaqueAlpha, (pixel >> 16) & kChannelMask,
                                  (pixel >> 8) & kChannelMask, pixel & kChannelMask);
    }
  }
}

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

bool CJpegImageDecoder::Decode(std::unique_ptr<SkStream> stream, SkBitmap* bitmap) {
  bitmap->reset();
  size_t size = 0;
  std::unique_ptr<uint8_t[]> data = ReadWholeStream(stream.get(), &size);
  if (data == nullptr) return false;
  const std::optional<JPEG_HEADERS> headers = ParseJpegMarkers(ByteSpan(data.get(), size));
  if (!headers || !IsDecodableSize(headers->width, headers->height)) return false;
  if (!bitmap->tryAllocPixels(SkImageInfo::MakeN32(static_cast<int>(headers->width),
                                                   static_cast<int>(headers->height),
                                                   kOpaque_SkAlphaType))) {
    return false;
  }
  // A picture cut short or of a sampling the scan cannot take would show wrong: it is refused.
  if (DecodeJpegScan(*headers, StoreBlock, bitmap) != JpegScanResult::kDecoded) {
    bitmap->reset();
    return false;
  }
  bitmap->setImmutable();
  return true;
}
