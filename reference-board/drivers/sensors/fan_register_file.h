// The reference board's fan controller, simulated: the smart-fan register banks of a Super I/O
// chip and the two fans they drive. The registers keep whatever is written; each fan's duty is
// worked out from its channel's curve registers at the temperature it is given, and its speed
// from that duty, the way the chip and the fans would behave.
#pragma once

#include <array>
#include <cstdint>

#include "uefi/base.h"

// Channel 1 drives the CPU fan, channel 2 the chassis fan.
inline constexpr int kFanChannels = 2;
inline constexpr int kCpuFanChannel = 1;
inline constexpr int kChassisFanChannel = 2;

// The registers of channel c (n = c - 1): bank 0 holds the first slope, bank 2 the break point.
struct FAN_CURVE_REGISTERS {
  static constexpr uint8_t kControl = 0x60;
  static constexpr uint8_t kStartTemperature = 0x61;
  static constexpr uint8_t kFullSpeedTemperature = 0x62;
  static constexpr uint8_t kStartDuty = 0x63;
  static constexpr uint8_t kSlope = 0x64;
  static constexpr uint8_t kChannelStride = 8;
  static constexpr uint8_t kBreakTemperature = 0x10;
  static constexpr uint8_t kSecondSlope = 0x11;
  static constexpr uint8_t kBankTwoStride = 16;
  static constexpr uint8_t kChannelEnableBase = 0x14;
  static constexpr uint8_t kCommit = 0x0A;
};

inline constexpr uint8_t kFanBankCurve = 0;
inline constexpr uint8_t kFanBankBreak = 2;
inline constexpr uint8_t kFanBanks = 3;
inline constexpr uint8_t kMaxDuty = 255;
// Control register: the curve drives the fan; clear, the register holds the temperature below
// which the fan stops.
inline constexpr uint8_t kControlSmart = 0x80;
// Second-slope register: the break point is in use; the low seven bits are the change of slope.
inline constexpr uint8_t kSecondSlopeOn = 0x80;

class FanRegisterFile {
 public:
  // The registers as the board's firmware leaves them at power-on.
  FanRegisterFile();

  EFI_STATUS Read(uint8_t bank, uint8_t reg, uint8_t* value) const;
  EFI_STATUS Write(uint8_t bank, uint8_t reg, uint8_t value);

  // The duty of a channel's fan at a temperature in degrees Celsius.
  uint8_t Duty(int channel, int temperature) const;
  // The fan's speed at that duty: none below its stall duty, else in proportion.
  uint32_t SpeedAtDuty(int channel, uint8_t duty) const;
  uint32_t Speed(int channel, int temperature) const {
    return SpeedAtDuty(channel, Duty(channel, temperature));
  }

 private:
  uint8_t Curve(int channel, uint8_t reg) const;
  uint8_t Break(int channel, uint8_t reg) const;

  std::array<std::array<uint8_t, 256>, kFanBanks> banks_{};
};
