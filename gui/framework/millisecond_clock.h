// The framework's millisecond clock, taken from the processor's time-stamp counter. Every time in
// the framework (timer slots, animations) comes from here. The counter's rate is measured once,
// against a 1-ms boot-services stall, at the first reading.
#pragma once

#include <cstdint>

// Counter ticks per second; never 0.
uint64_t GetTscFrequency();
// `ticks` of the time-stamp counter in milliseconds, without overflow for any 64-bit count.
uint64_t TscToMilliseconds(uint64_t ticks);
uint64_t NowMilliseconds();
