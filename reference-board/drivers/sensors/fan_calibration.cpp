#include "reference-board/drivers/sensors/fan_calibration.h"

#include <array>

#include "reference-board/common/board_log.h"
#include "uefi/board_contract.h"

namespace {

using REGS = FAN_CURVE_REGISTERS;

constexpr uint32_t kStoredVariable =
    EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;
constexpr int kFullPercent = 100;
constexpr int kPercentRoundingHalf = 50;
// A curve whose start temperature no reading reaches holds the fan at its start duty.
constexpr uint8_t kHoldTemperature = 0xFF;
constexpr int kAnyTemperature = 0;
constexpr uint8_t kHeldRegisters[] = {REGS::kControl, REGS::kStartTemperature,
                                      REGS::kFullSpeedTemperature, REGS::kStartDuty};

uint8_t PercentToDuty(int percent) {
  return static_cast<uint8_t>((percent * kMaxDuty + kPercentRoundingHalf) / kFullPercent);
}

uint8_t Reg(int channel, uint8_t reg) {
  return static_cast<uint8_t>(reg + (channel - 1) * REGS::kChannelStride);
}

// Steps the held duty down a percent at a time; the answer is the last step that turned.
uint8_t LowestTurningPercent(FanRegisterFile& fans, int channel) {
  std::array<uint8_t, sizeof(kHeldRegisters)> saved{};
  for (size_t i = 0; i < saved.size(); ++i) {
    fans.Read(kFanBankCurve, Reg(channel, kHeldRegisters[i]), &saved[i]);
  }
  fans.Write(kFanBankCurve, Reg(channel, REGS::kControl), kControlSmart);
  fans.Write(kFanBankCurve, Reg(channel, REGS::kStartTemperature), kHoldTemperature);
  fans.Write(kFanBankCurve, Reg(channel, REGS::kFullSpeedTemperature), kHoldTemperature);
  int lowest = kFullPercent;
  for (int percent = kFullPercent; percent > 0; --percent) {
    fans.Write(kFanBankCurve, Reg(channel, REGS::kStartDuty), PercentToDuty(percent));
    if (fans.Speed(channel, kAnyTemperature) == 0) break;
    lowest = percent;
  }
  for (size_t i = 0; i < saved.size(); ++i) {
    fans.Write(kFanBankCurve, Reg(channel, kHeldRegisters[i]), saved[i]);
  }
  return static_cast<uint8_t>(lowest);
}

struct LISTENER {
  EFI_RUNTIME_SERVICES* runtime;
  FanRegisterFile* fans;
};
LISTENER gListener;

void EFIAPI OnFanTuningRequest(EFI_EVENT event, void* context) {
  auto* listener = static_cast<LISTENER*>(context);
  if (listener->fans == nullptr) return;
  CalibrateAndStore(*listener->fans, listener->runtime);
}

}  // namespace

FAN_CALIBRATE_DATA CalibrateFans(FanRegisterFile& fans) {
  return {LowestTurningPercent(fans, kCpuFanChannel),
          LowestTurningPercent(fans, kChassisFanChannel)};
}

EFI_STATUS CalibrateAndStore(FanRegisterFile& fans, EFI_RUNTIME_SERVICES* runtime) {
  FAN_CALIBRATE_DATA data = CalibrateFans(fans);
  // Both headers drive their fans one way, so the calibration belongs to table A of each.
  FAN_CALIBRATE_FLAG flag = {kFanCalibrationTableA, kFanCalibrationTableA};
  EFI_STATUS status = runtime->set_variable(kFanCalibrateDataName, &kFanCalibrateDataGuid,
                                            kStoredVariable, sizeof(data), &data);
  if (!EFI_ERROR(status)) {
    status = runtime->set_variable(kFanCalibrateFlagName, &kSetupVariableGuid, kStoredVariable,
                                   sizeof(flag), &flag);
  }
  BoardLog("fans calibrated: CPU fan from %u%%, chassis fan from %u%%: 0x%llx",
           data.cpu_min_duty_percent, data.chassis_min_duty_percent,
           static_cast<unsigned long long>(status));
  return status;
}

EFI_STATUS ListenForFanTuningRequests(EFI_BOOT_SERVICES* boot, EFI_RUNTIME_SERVICES* runtime,
                                      FanRegisterFile& fans) {
  gListener = {runtime, &fans};
  EFI_EVENT event = nullptr;
  EFI_STATUS status =
      boot->create_event(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, OnFanTuningRequest, &gListener, &event);
  if (EFI_ERROR(status)) return status;
  void* registration = nullptr;
  status = boot->register_protocol_notify(&FAN_TUNING_REQUEST, event, &registration);
  if (EFI_ERROR(status)) boot->close_event(event);
  return status;
}
