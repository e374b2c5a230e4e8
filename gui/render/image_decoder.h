// The choice of decoder for an encoded picture, by its first bytes: FF D8 FF is a JPEG file for
// the system's own decoder; otherwise the graphics library's PNG decoder when the PNG signature
// is there, and else its BMP decoder, which makes its own checks. Every decoder writes 32-bit
// premultiplied pixels into a bitmap of the picture's size.
#pragma once

#include <cstdint>
#include <memory>

#include "include/core/SkBitmap.h"
#include "include/core/SkStream.h"

// A picture larger than this many pixels is refused before its pixels are allocated: the front
// end shows nothing larger than its screen, and the library cannot survive running out of memory.
inline constexpr uint64_t kMaxDecodedPixels = 4096 * 4096;

// Whether a picture of this declared size is decoded at all. Once the screen is known, a picture
// wider or taller than both the screen and the layout the artwork is drawn for is refused from
// its header, before any of its pixels is allocated; before that, one of more than
// kMaxDecodedPixels is.
bool IsDecodableSize(uint64_t width, uint64_t height);
// An encoded picture larger than this is not read.
inline constexpr size_t kMaxEncodedImageBytes = 64 * 1024 * 1024;

enum class ImageFormat { kJpeg, kPng, kBmp };

class CImageDecoder {
 public:
  virtual ~CImageDecoder() = default;
  virtual ImageFormat GetFormat() const = 0;
  // Decodes the stream (from its start) into `bitmap`; false, with `bitmap` empty, on failure.
  virtual bool Decode(std::unique_ptr<SkStream> stream, SkBitmap* bitmap) = 0;
};

// Looks at the first bytes and rewinds the stream; null only when it cannot be rewound.
std::unique_ptr<CImageDecoder> ImageDecoderSelect(SkStream* stream);
