#include "reference-board/drivers/sensors/fan_register_file.h"

#include <algorithm>

namespace {

using REGS = FAN_CURVE_REGISTERS;

// The fans on the board's headers: full speed and the duty below which each one stalls.
struct FAN_MODEL {
  uint32_t full_speed_rpm;
  uint8_t stall_duty;
};
constexpr FAN_MODEL kFans[kFanChannels] = {{2400, 51}, {1800, 77}};

// Power-on curve of both channels: from 77 at 30 degrees, full speed at 75.
constexpr uint8_t kPowerOnStartTemperature = 30;
constexpr uint8_t kPowerOnFullSpeedTemperature = 75;
constexpr uint8_t kPowerOnStartDuty = 77;
constexpr uint8_t kPowerOnSlope = 32;  // four duty steps a degree, in eighths
constexpr int kSlopeFractionBits = 3;
constexpr uint8_t kSevenBitMask = 0x7F;
constexpr int kSevenBitSignBit = 0x40;

// The change of slope after the break point, a seven-bit two's-complement number.
int SlopeChange(uint8_t reg) {
  const int bits = reg & kSevenBitMask;
  return (bits & kSevenBitSignBit) ? bits - (kSevenBitMask + 1) : bits;
}

}  // namespace

FanRegisterFile::FanRegisterFile() {
  for (int n = 0; n < kFanChannels; ++n) {
    auto& curve = banks_[kFanBankCurve];
    const int base = n * REGS::kChannelStride;
    curve[REGS::kControl + base] = kControlSmart;
    curve[REGS::kStartTemperature + base] = kPowerOnStartTemperature;
    curve[REGS::kFullSpeedTemperature + base] = kPowerOnFullSpeedTemperature;
    curve[REGS::kStartDuty + base] = kPowerOnStartDuty;
    curve[REGS::kSlope + base] = kPowerOnSlope;
  }
}

EFI_STATUS FanRegisterFile::Read(uint8_t bank, uint8_t reg, uint8_t* value) const {
  if (value == nullptr || bank >= kFanBanks) return EFI_INVALID_PARAMETER;
  *value = banks_[bank][reg];
  return EFI_SUCCESS;
}

EFI_STATUS FanRegisterFile::Write(uint8_t bank, uint8_t reg, uint8_t value) {
  if (bank >= kFanBanks) return EFI_INVALID_PARAMETER;
  banks_[bank][reg] = value;
  return EFI_SUCCESS;
}

uint8_t FanRegisterFile::Curve(int channel, uint8_t reg) const {
  return banks_[kFanBankCurve][reg + (channel - 1) * REGS::kChannelStride];
}

uint8_t FanRegisterFile::Break(int channel, uint8_t reg) const {
  return banks_[kFanBankBreak][reg + (channel - 1) * REGS::kBankTwoStride];
}

uint8_t FanRegisterFile::Duty(int channel, int temperature) const {
  if (channel < 1 || channel > kFanChannels) return 0;
  const uint8_t control = Curve(channel, REGS::kControl);
  if (!(control & kControlSmart) && temperature < control) return 0;
  const int start = Curve(channel, REGS::kStartTemperature);
  const int full = Curve(channel, REGS::kFullSpeedTemperature);
  const int start_duty = Curve(channel, REGS::kStartDuty);
  if (temperature <= start) return static_cast<uint8_t>(start_duty);
  if (temperature >= full) return kMaxDuty;

  // Slopes are in eighths of a duty step per degree.
  const int slope = Curve(channel, REGS::kSlope) & kSevenBitMask;
  const uint8_t second = Break(channel, REGS::kSecondSlope);
  const int break_point = Break(channel, REGS::kBreakTemperature);
  int eighths = 0;
  if ((second & kSecondSlopeOn) && temperature > break_point && break_point > start) {
    eighths =
        slope * (break_point - start) + (slope + SlopeChange(second)) * (temperature - break_point);
  } else {
    eighths = slope * (temperature - start);
  }
  return static_cast<uint8_t>(
      std::clamp(start_duty + (eighths >> kSlopeFractionBits), 0, int{kMaxDuty}));
}

uint32_t FanRegisterFile::SpeedAtDuty(int channel, uint8_t duty) const {
  if (channel < 1 || channel > kFanChannels) return 0;
  const FAN_MODEL& fan = kFans[channel - 1];
  if (duty < fan.stall_duty) return 0;
  return fan.full_speed_rpm * duty / kMaxDuty;
}
