// The front end's JPEG decoder: baseline JFIF files of three components, 4:4:4 or 4:2:0, without
// restart intervals (another sampling gives a black picture of the file's size). The file is
// decoded whole into an RGB buffer padded to 16-pixel multiples, which is then turned into an
// opaque 32-bit bitmap of the picture's size.
#pragma once

#include <cstdint>
#include <optional>

#include "browser/lib/jpeg/jpeg_headers.h"
#include "gui/render/image_decoder.h"
#include "platform/byte_reader.h"

inline constexpr uint32_t kJpegPadding = 16;
inline constexpr uint32_t kRgbBytes = 3;

class CJpegImageDecoder final : public CImageDecoder {
 public:
  ImageFormat GetFormat() const override { return ImageFormat::kJpeg; }
  bool Decode(std::unique_ptr<SkStream> stream, SkBitmap* bitmap) override;
};

// The headers of `file` when it is of the shape this decoder takes: JFIF, SOF0, no restart
// intervals, two quantisation and four Huffman tables; other segments are skipped.
std::optional<JPEG_HEADERS> ParseJpegMarkers(ByteSpan file);

// Decodes `file` into `output`, width x height pixels of three bytes (R, G, B), rows of width x 3
// bytes; pixels of the file beyond that area are dropped. False when the file is not of the
// accepted shape. A sampling other than 4:4:4 or 4:2:0 leaves `output` as it was.
bool DecodeJpegRgb(ByteSpan file, uint8_t* output, uint32_t width, uint32_t height);
