// The input report of the USB tablet: buttons, an absolute position over 0 to 32767 on each
// axis, and the wheel's movement since the last report.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/byte_reader.h"

// Bits of the report's button byte.
inline constexpr uint8_t kTabletLeftButton = 0x01;
inline constexpr uint8_t kTabletRightButton = 0x02;
inline constexpr uint8_t kTabletMiddleButton = 0x04;
inline constexpr uint32_t kTabletAxisMaximum = 32767;

struct TABLET_REPORT {
  uint8_t buttons;
  uint16_t x;
  uint16_t y;
  int8_t wheel;  // positive: turned away from the user
};

// A report without a wheel byte reads as no wheel movement; one shorter than the position is
// refused.
std::optional<TABLET_REPORT> ParseTabletReport(ByteSpan report);
