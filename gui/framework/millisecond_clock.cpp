#include "gui/framework/millisecond_clock.h"

#include <bit>

#include "browser/lib/firmware_services.h"
#include "platform/hardware.h"

namespace {

constexpr uint64_t kMillisecondsPerSecond = 1000;
constexpr UINTN kCalibrationStallMicroseconds = 1000;
// Calibration measures one millisecond; a second has this many of them.
constexpr uint64_t kCalibrationsPerSecond = 1000;
// Keeps (remainder >> shift) x 1000 below 2^64: the remainder keeps at most 34 bits.
constexpr int kRemainderBits = 33;

uint64_t gTscFrequency = 0;

// Index of the highest set bit, -1 for 0.
int HighBitSet64(uint64_t value) { return value == 0 ? -1 : 63 - std::countl_zero(value); }

}  // namespace

uint64_t GetTscFrequency() {
  if (gTscFrequency == 0) {
    const uint64_t start = ReadTimeStampCounter();
    if (gBootServices != nullptr) gBootServices->stall(kCalibrationStallMicroseconds);
    const uint64_t end = ReadTimeStampCounter();
    gTscFrequency = (end - start) * kCalibrationsPerSecond;
    // A counter that did not move still gives a usable clock rather than a division by zero.
    if (gTscFrequency == 0) gTscFrequency = kCalibrationsPerSecond;
  }
  return gTscFrequency;
}

uint64_t TscToMilliseconds(uint64_t ticks) {
  const uint64_t frequency = GetTscFrequency();
  const uint64_t seconds = ticks / frequency;
  const uint64_t remainder = ticks % frequency;
  int shift = HighBitSet64(remainder) - kRemainderBits;
  if (shift < 0) shift = 0;
  const uint64_t divisor = frequency >> shift;
  return seconds * kMillisecondsPerSecond +
         ((remainder >> shift) * kMillisecondsPerSecond) / (divisor != 0 ? divisor : 1);
}

uint64_t NowMilliseconds() { return TscToMilliseconds(ReadTimeStampCounter()); }
