// A 32-bit seed from the real-time clock, for DNS transaction ids and PPP magic numbers.
#pragma once

#include <cstdint>

#include "uefi/base.h"

// (~hour & 0xFF) << 24 | day << 16 | minute << 8 | second, exclusive-or year << 7, exclusive-or
// the nanoseconds.
uint32_t TimeSeedFrom(const EFI_TIME& time);
// The seed of the clock now; a clock that cannot be read counts as all zeros.
uint32_t GetTimeSeed();
