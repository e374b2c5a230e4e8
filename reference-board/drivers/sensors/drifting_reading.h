// A simulated sensor reading: a nominal value that wanders a little, one small random step per
// reading, and never leaves its band. The steps come from a fixed-seed generator, so a run of
// the board reads the same sequence every time.
#pragma once

#include <cstdint>

class DriftingReading {
 public:
  // Readings stay within nominal +- band and move by at most `step` from one to the next.
  constexpr DriftingReading(int32_t nominal, int32_t band, int32_t step, uint32_t seed)
      : nominal_(nominal), band_(band), step_(step), state_(seed | 1) {}

  constexpr DriftingReading() : DriftingReading(0, 0, 0, 1) {}

  int32_t Next();
  // The last reading, without a step.
  int32_t Current() const { return nominal_ + offset_; }

 private:
  uint32_t Random();

  int32_t nominal_;
  int32_t band_;
  int32_t step_;
  int32_t offset_ = 0;
  uint32_t state_;
};
