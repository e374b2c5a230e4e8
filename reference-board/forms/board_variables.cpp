#include "reference-board/forms/board_variables.h"

#include <cstring>

#include "reference-board/forms/board_choices.h"

namespace {

constexpr uint16_t kComPortAddress = 0x3F8;
constexpr uint16_t kStockBclkMhz = 100;
// The curves of the fan tables in PWM units: temperatures x0..x4, duties y0..y3.
constexpr uint8_t kStandardCurve[kFanCurveBytes] = {30, 45, 60, 75, 90, 60, 110, 170, 230};
constexpr uint8_t kTurboOffsets[kFanOffsetBytes] = {5, 5, 5, 5, 5};
constexpr uint8_t kSilentOffsets[kFanOffsetBytes] = {5, 5, 5, 5, 0};
// The manual curve a fan starts with, in the order of "ZFan": point 3's temperature and duty (%),
// point 2's temperature for table A and B, its duty for A and B, then point 1's the same way.
constexpr uint8_t kManualCurve[] = {65, 80, 50, 50, 50, 50, 35, 35, 30, 30};

}  // namespace

BOARD_SETUP DefaultBoardSetup() {
  BOARD_SETUP setup = {};
  setup.cpu_virtualization = kOn;
  setup.multithreading = kOn;
  setup.active_cores = kAllCores;
  setup.serial_port = kOn;
  setup.serial_port_address = kComPortAddress;
  setup.onboard_audio = kOn;
  setup.network_controller = kOn;
  setup.security_device = kOn;
  setup.secure_boot_mode = kSecureBootStandard;
  setup.os_type = kOsOther;
  for (uint8_t index = 0; index < kDeviceClasses; ++index) {
    setup.device_class_order[index] = static_cast<uint8_t>(kFirstDeviceClass + index);
  }
  setup.bclk_mhz = kStockBclkMhz;
  setup.memory_frequency = kChoiceAuto;
  // The rails' texts stay empty: an empty rail follows the board's own choice, in every language.
  setup.command_rate = kCommandRateAuto;
  setup.start_in_qx = kStartInQx;
  setup.tuning_profile = kTuningAuto;
  return setup;
}

BOARD_FAN_SETTINGS DefaultFanSettings() {
  BOARD_FAN_SETTINGS fans = {};
  fans.cpu_control = kFanControlAutomatic;
  fans.cpu_profile = kFanProfileStandard;
  fans.cpu_low_limit = kFanLimit200;
  std::memcpy(fans.cpu_curve, kManualCurve, sizeof(kManualCurve));
  fans.chassis_control = kFanControlAutomatic;
  fans.chassis_profile = kFanProfileStandard;
  fans.chassis_low_limit = kFanLimitIgnore;
  std::memcpy(fans.chassis_curve, kManualCurve, sizeof(kManualCurve));
  return fans;
}

BOARD_FAN_CURVES DefaultFanCurves() {
  BOARD_FAN_CURVES curves = {};
  for (auto& curve : curves.standard) {
    for (size_t index = 0; index < kFanCurveBytes; ++index) curve[index] = kStandardCurve[index];
  }
  for (size_t table = 0; table < 2; ++table) {
    for (size_t index = 0; index < kFanOffsetBytes; ++index) {
      curves.turbo_offsets[table][index] = kTurboOffsets[index];
      curves.silent_offsets[table][index] = kSilentOffsets[index];
    }
  }
  return curves;
}

BOARD_OCMR_SETTINGS DefaultOcmrSettings() { return {}; }
