#include "browser/lib/jpeg/ycbcr_to_rgb.h"

namespace {

constexpr int kFractionBits = 14;
constexpr int64_t kRedFromCr = 23400;
constexpr int64_t kGreenFromCb = 5638;
constexpr int64_t kGreenFromCr = 11700;
constexpr int64_t kBlueFromCb = 28190;
constexpr int64_t kBlueFineFromCb = 5638;  // taken / 8
constexpr int kBlueFineShift = 3;
constexpr uint32_t kSignBit16 = 0x8000;
constexpr uint32_t kLow16 = 0xFFFF;
constexpr uint32_t kMaxChannel = 255;

uint32_t Channel(int64_t fixed) {
  const uint32_t value = static_cast<uint32_t>(fixed >> kFractionBits) & kLow16;
  if ((value & kSignBit16) != 0) return 0;
  return value > kMaxChannel ? kMaxChannel : value;
}

}  // namespace

uint32_t ClampSample(int32_t y, int32_t cb, int32_t cr) {
  const int64_t luma = static_cast<int64_t>(y) * (1 << kFractionBits);
  const uint32_t red = Channel(luma + kRedFromCr * cr);
  const uint32_t green = Channel(luma - kGreenFromCb * cb - kGreenFromCr * cr);
  const uint32_t blue =
      Channel(luma + ((kBlueFineFromCb * cb) >> kBlueFineShift) + kBlueFromCb * cb);
  return red << 16 | green << 8 | blue;
}
