#include "reference-board/drivers/sensors/drifting_reading.h"

#include <algorithm>

namespace {

constexpr int kXorShiftA = 13;
constexpr int kXorShiftB = 17;
constexpr int kXorShiftC = 5;

}  // namespace

uint32_t DriftingReading::Random() {
  state_ ^= state_ << kXorShiftA;
  state_ ^= state_ >> kXorShiftB;
  state_ ^= state_ << kXorShiftC;
  return state_;
}

int32_t DriftingReading::Next() {
  const int32_t choices = 2 * step_ + 1;
  const int32_t move = static_cast<int32_t>(Random() % static_cast<uint32_t>(choices)) - step_;
  // Leaning back towards the nominal value keeps a long run from hugging one edge of the band.
  const int32_t pull = offset_ > 0 ? -1 : (offset_ < 0 ? 1 : 0);
  offset_ = std::clamp(offset_ + move + (move == 0 ? pull : 0), -band_, band_);
  return nominal_ + offset_;
}
