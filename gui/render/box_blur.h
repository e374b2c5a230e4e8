// The background blur: a box blur of radius 10 over a 32-bit bitmap, with which a view that has
// blur behind set dims the picture under a dialog. The result is opaque.
#pragma once

#include <cstdint>

inline constexpr int32_t kBoxBlurRadius = 10;

// Returns false, leaving the pixels as they were, for a size that is not positive or too large
// and when the working memory cannot be allocated.
bool BoxBlurBitmap(uint32_t* pixels, int32_t width, int32_t height);
