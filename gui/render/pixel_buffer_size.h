// The byte size of a 32-bit pixel buffer, checked: 0 for a size that is not positive or whose
// bytes do not fit. Every bitmap whose size comes from a caller is sized through this.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr size_t kBytesPerPixel = 4;
// Larger than any screen the driver drives; keeps width x height x 4 far from overflow.
inline constexpr int32_t kMaxPixelDimension = 16384;

constexpr size_t PixelBufferSize(int32_t width, int32_t height) {
  if (width <= 0 || height <= 0 || width > kMaxPixelDimension || height > kMaxPixelDimension) {
    return 0;
  }
  return static_cast<size_t>(width) * static_cast<size_t>(height) * kBytesPerPixel;
}
