#include "netupdate/clients/time_seed.h"

#include "browser/lib/firmware_services.h"

uint32_t TimeSeedFrom(const EFI_TIME& time) {
  const uint32_t hour = ~uint32_t{time.hour} & 0xFF;
  uint32_t seed = hour << 24 | uint32_t{time.day} << 16 | uint32_t{time.minute} << 8 | time.second;
  seed ^= uint32_t{time.year} << 7;
  seed ^= time.nanosecond;
  return seed;
}

uint32_t GetTimeSeed() {
  EFI_TIME time{};
  if (gRuntimeServices == nullptr || EFI_ERROR(gRuntimeServices->get_time(&time, nullptr))) {
    time = EFI_TIME{};
  }
  return TimeSeedFrom(time);
}
