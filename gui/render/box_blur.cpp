#include "gui/render/box_blur.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "gui/render/pixel_buffer_size.h"

namespace {

constexpr int32_t kTaps = 2 * kBoxBlurRadius + 1;
constexpr uint32_t kChannelLevels = 256;
// Every sum of kTaps channel values has an entry.
constexpr uint32_t kDivisionEntries = kChannelLevels * kTaps;
constexpr uint32_t kOpaque = 0xFF000000;
constexpr int kRedShift = 16;
constexpr int kGreenShift = 8;
constexpr uint32_t kChannelMask = 0xFF;

struct FreeDeleter {
  void operator()(void* memory) const { std::free(memory); }
};
template <typename T>
using Scratch = std::unique_ptr<T[], FreeDeleter>;

template <typename T>
Scratch<T> AllocateScratch(size_t count) {
  return Scratch<T>(static_cast<T*>(std::malloc(count * sizeof(T))));
}

struct DivisionTable {
  uint8_t quotient[kDivisionEntries];
  constexpr DivisionTable() : quotient() {
    for (uint32_t i = 0; i < kDivisionEntries; ++i) quotient[i] = static_cast<uint8_t>(i / kTaps);
  }
};
constexpr DivisionTable kDivide;

// Running sums of three channels over a window of kTaps samples along one line.
struct WindowSums {
  uint32_t red = 0;
  uint32_t green = 0;
  uint32_t blue = 0;
};

}  // namespace

bool BoxBlurBitmap(uint32_t* pixels, int32_t width, int32_t height) {
  const size_t plane_bytes = PixelBufferSize(width, height);
  if (pixels == nullptr || plane_bytes == 0) return false;
  const size_t count = plane_bytes / kBytesPerPixel;
  const int32_t longest = std::max(width, height);
  Scratch<uint32_t> red = AllocateScratch<uint32_t>(count);
  Scratch<uint32_t> green = AllocateScratch<uint32_t>(count);
  Scratch<uint32_t> blue = AllocateScratch<uint32_t>(count);
  // For position i of a line: the sample that enters the window and the one that leaves it.
  Scratch<int32_t> entering = AllocateScratch<int32_t>(longest);
  Scratch<int32_t> leaving = AllocateScratch<int32_t>(longest);
  if (!red || !green || !blue || !entering || !leaving) return false;

  for (int32_t i = 0; i < longest; ++i) {
    entering[i] = std::min(i + kBoxBlurRadius + 1, width - 1);
    leaving[i] = std::max(i - kBoxBlurRadius, 0);
  }
  for (int32_t y = 0; y < height; ++y) {
    const uint32_t* row = pixels + static_cast<size_t>(y) * width;
    WindowSums sums;
    for (int32_t i = -kBoxBlurRadius; i <= kBoxBlurRadius; ++i) {
      const uint32_t pixel = row[std::clamp(i, 0, width - 1)];
      sums.red += (pixel >> kRedShift) & kChannelMask;
      sums.green += (pixel >> kGreenShift) & kChannelMask;
      sums.blue += pixel & kChannelMask;
    }
    for (int32_t x = 0; x < width; ++x) {
      const size_t at = static_cast<size_t>(y) * width + x;
      red[at] = kDivide.quotient[sums.red];
      green[at] = kDivide.quotient[sums.green];
      blue[at] = kDivide.quotient[sums.blue];
      const uint32_t in = row[entering[x]];
      const uint32_t out = row[leaving[x]];
      sums.red += ((in >> kRedShift) & kChannelMask) - ((out >> kRedShift) & kChannelMask);
      sums.green += ((in >> kGreenShift) & kChannelMask) - ((out >> kGreenShift) & kChannelMask);
      sums.blue += (in & kChannelMask) - (out & kChannelMask);
    }
  }

  for (int32_t i = 0; i < longest; ++i) entering[i] = std::min(i + kBoxBlurRadius + 1, height - 1);
  for (int32_t x = 0; x < width; ++x) {
    auto at = [&](int32_t y) { return static_cast<size_t>(y) * width + x; };
    WindowSums sums;
    for (int32_t i = -kBoxBlurRadius; i <= kBoxBlurRadius; ++i) {
      const size_t sample = at(std::clamp(i, 0, height - 1));
      sums.red += red[sample];
      sums.green += green[sample];
      sums.blue += blue[sample];
    }
    for (int32_t y = 0; y < height; ++y) {
      pixels[at(y)] = kOpaque | uint32_t{kDivide.quotient[sums.red]} << kRedShift |
                      uint32_t{kDivide.quotient[sums.green]} << kGreenShift |
                      kDivide.quotient[sums.blue];
      const size_t in = at(entering[y]);
      const size_t out = at(leaving[y]);
      sums.red += red[in] - red[out];
      sums.green += green[in] - green[out];
      sums.blue += blue[in] - blue[out];
    }
  }
  return true;
}
