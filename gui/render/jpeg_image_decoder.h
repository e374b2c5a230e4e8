// The front end's JPEG decoder: baseline files, JFIF or Exif, in colour (4:4:4, 4:2:2, 4:4:0,
// 4:2:0, 4:1:1) or grey, with or without restart intervals. The file is decoded whole into an RGB
// buffer padded to 16-pixel multiples, which is then turned into an opaque 32-bit bitmap of the
// picture's size.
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

// The headers of `file` when it is of the shape this decoder takes: SOF0, the quantisation and
// Huffman tables its components use, an end-of-image marker; other segments are skipped.
std::optional<JPEG_HEADERS> ParseJpegMarkers(ByteSpan file);

// Decodes `file` into `output`, width x height pixels of three bytes (R, G, B), rows of width x 3
// bytes; pixels of the file beyond that area are dropped. False when the file is not of the
// accepted shape, its data end before its last block, or its sampling is of another kind.
bool DecodeJpegRgb(ByteSpan file, uint8_t* output, uint32_t width, uint32_t height);
