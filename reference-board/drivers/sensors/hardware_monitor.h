// The reference board's hardware monitor, simulated: temperatures, supply voltages and rail
// voltages that drift a little around believable values, and fan speeds that follow the fan
// controller's registers at the current temperatures. It serves the monitor, the fan
// controller, the DRAM voltage and the tuning-rail protocols.
#pragma once

#include <array>
#include <cstddef>

#include "reference-board/drivers/sensors/drifting_reading.h"
#include "reference-board/drivers/sensors/fan_register_file.h"
#include "uefi/board_info.h"
#include "uefi/smart_fan.h"

// One reader a row of the tuning-voltage table; a row that repeats the rail of the row before it
// shares that row's reader.
inline constexpr size_t kTuningRailCount = kTuningVoltageRows;

class HardwareMonitor {
 public:
  HardwareMonitor();
  HardwareMonitor(const HardwareMonitor&) = delete;
  HardwareMonitor& operator=(const HardwareMonitor&) = delete;

  // Each reading of a sensor takes one drift step; an unknown sensor reads 0.
  int32_t Temperature(uint32_t sensor);
  int32_t Voltage(uint32_t sensor);
  int32_t FanSpeed(uint32_t sensor);
  uint64_t MemoryVoltage() { return static_cast<uint64_t>(memory_voltage_.Next()); }
  uint64_t RailVoltage(size_t rail) { return static_cast<uint64_t>(rails_[rail].Next()); }

  FanRegisterFile& Fans() { return fans_; }

  HW_MONITOR_PROTOCOL* MonitorProtocol() { return &monitor_.protocol; }
  SMART_FAN_PROTOCOL* FanProtocol() { return &fan_.protocol; }
  MEMORY_VOLTAGE_PROTOCOL* MemoryVoltageProtocol() { return &memory_.protocol; }
  MEMORY_VOLTAGE_PROTOCOL* RailProtocol(size_t rail) { return &rail_readers_[rail].protocol; }

 private:
  template <typename PROTOCOL>
  struct INSTANCE {
    PROTOCOL protocol;
    HardwareMonitor* owner;
    size_t index;
  };
  template <typename PROTOCOL>
  static HardwareMonitor& Owner(PROTOCOL* self) {
    return *reinterpret_cast<INSTANCE<PROTOCOL>*>(self)->owner;
  }
  static int32_t EFIAPI ReadTemperature(HW_MONITOR_PROTOCOL* self, uint32_t sensor);
  static int32_t EFIAPI ReadVoltage(HW_MONITOR_PROTOCOL* self, uint32_t sensor);
  static int32_t EFIAPI ReadFanSpeed(HW_MONITOR_PROTOCOL* self, uint32_t sensor);
  static EFI_STATUS EFIAPI ReadFanRegister(SMART_FAN_PROTOCOL* self, uint8_t bank, uint8_t reg,
                                           uint8_t* value);
  static EFI_STATUS EFIAPI WriteFanRegister(SMART_FAN_PROTOCOL* self, uint8_t bank, uint8_t reg,
                                            uint8_t value);
  static EFI_STATUS EFIAPI ReadMemoryVoltage(MEMORY_VOLTAGE_PROTOCOL* self, uint64_t* millivolts);
  static EFI_STATUS EFIAPI ReadRailVoltage(MEMORY_VOLTAGE_PROTOCOL* self, uint64_t* millivolts);

  DriftingReading cpu_temperature_;
  DriftingReading board_temperature_;
  DriftingReading core_voltage_;
  DriftingReading supply_3v3_;
  DriftingReading supply_5v_;
  DriftingReading supply_12v_;
  DriftingReading memory_voltage_;
  std::array<DriftingReading, kFanChannels> fan_jitter_;
  std::array<DriftingReading, kTuningRailCount> rails_;
  FanRegisterFile fans_;

  INSTANCE<HW_MONITOR_PROTOCOL> monitor_;
  INSTANCE<SMART_FAN_PROTOCOL> fan_;
  INSTANCE<MEMORY_VOLTAGE_PROTOCOL> memory_;
  std::array<INSTANCE<MEMORY_VOLTAGE_PROTOCOL>, kTuningRailCount> rail_readers_;
};
