// The front end's JPEG decoder: baseline files, JFIF or Exif, in colour (4:4:4, 4:2:2, 4:4:0,
// 4:2:0, 4:1:1) or grey, with or without restart intervals. The file's blocks are written
// straight into an opaque 32-bit bitmap of the picture's size, allocated once the size passed the
// screen's check.
#pragma once

#include <cstdint>
#include <optional>

#include "browser/lib/jpeg/jpeg_headers.h"
#include "gui/render/image_decoder.h"
#include "platform/byte_reader.h"

class CJpegImageDecoder final : public CImageDecoder {
 public:
  ImageFormat GetFormat() const override { return ImageFormat::kJpeg; }
  bool Decode(std::unique_ptr<SkStream> stream, SkBitmap* bitmap) override;
};

// The headers of `file` when it is of the shape this decoder takes: SOF0, the quantisation and
// Huffman tables its components use, an end-of-image marker; other segments are skipped.
std::optional<JPEG_HEADERS> ParseJpegMarkers(ByteSpan file);
