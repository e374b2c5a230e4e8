// The 8-point inverse DCT of baseline JPEG, in 14-bit fixed point. Run over the eight rows of a
// block (stride 1), then over its eight columns (stride 8); each pass halves its outputs, so a
// block holding only a DC value D comes out as D / 8 in every sample.
#pragma once

#include <cstdint>

inline constexpr int kJpegBlockSide = 8;
inline constexpr int kJpegBlockSize = kJpegBlockSide * kJpegBlockSide;

// Transforms the eight values at values[0], values[stride], ... in place.
void InverseDct8x8(int32_t* values, int stride);

// Both passes over a block in natural (row) order.
void InverseDctBlock(int32_t (&block)[kJpegBlockSize]);
