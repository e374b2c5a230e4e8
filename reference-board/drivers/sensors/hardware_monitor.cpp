/*
 * Answers the board's sensor protocols with simulated values. Each static callback finds the
 * HardwareMonitor that owns the protocol it was called through and passes the request to that
 * object's method or register file. Temperatures and voltages move one drift step per reading,
 * while a fan's speed is worked out from the temperature as it stands and the curve registers, so
 * a register write changes later fan readings.
 */
#include "reference-board/drivers/sensors/hardware_monitor.h"

namespace {

// Temperatures are held in tenths, so the CPU's 420 is 42.0 degrees with a band of 3.0 and a step
// of 0.4.
constexpr int32_t kTenthsPerDegree = 10;

// Nominal values, bands and steps: tenths of a degree, millivolts and revolutions per minute.
constexpr DriftingReading kCpuTemperature{420, 30, 4, 0x2333};
constexpr DriftingReading kBoardTemperature{330, 15, 2, 0x2335};
constexpr DriftingReading kCoreVoltage{1250, 12, 4, 0x2341};
constexpr DriftingReading kSupply3V3{3312, 16, 8, 0x2343};
constexpr DriftingReading kSupply5V{5040, 20, 8, 0x2345};
constexpr DriftingReading kSupply12V{12096, 48, 16, 0x2347};
constexpr DriftingReading kMemoryVoltage{1200, 6, 2, 0x1906};
// Jitter is added to a computed speed, hence the nominal value of 0.
constexpr DriftingReading kCpuFanJitter{0, 12, 4, 0x2337};
constexpr DriftingReading kChassisFanJitter{0, 12, 4, 0x2339};

// The tuning rails, in the order of the tuning-voltage table.
constexpr int32_t kRailNominalMillivolts[kTuningRailCount] = {1250, 1100, 1200, 600, 1050,
                                                              1800, 1800, 2500, 950, 1000};
constexpr int32_t kRailBand = 6;
constexpr int32_t kRailStep = 2;

}  // namespace

// Each protocol instance stores this, so the object must stay at one address while callers hold
// its protocols. The index matters for the rail readers alone; the single instances carry 0. The
// first four fan entries are null, leaving register read and write as the callable ones.
HardwareMonitor::HardwareMonitor()
    : cpu_temperature_(kCpuTemperature),
      board_temperature_(kBoardTemperature),
      core_voltage_(kCoreVoltage),
      supply_3v3_(kSupply3V3),
      supply_5v_(kSupply5V),
      supply_12v_(kSupply12V),
      memory_voltage_(kMemoryVoltage),
      fan_jitter_{kCpuFanJitter, kChassisFanJitter},
      rails_{},
      monitor_{{ReadTemperature, ReadVoltage, ReadFanSpeed}, this, 0},
      fan_{{nullptr, nullptr, nullptr, nullptr, ReadFanRegister, WriteFanRegister}, this, 0},
      memory_{{ReadMemoryVoltage}, this, 0},
      rail_readers_{} {
  // Row i ties together a nominal voltage, a table row and a reader, so both tables must keep the
  // same order.
  for (size_t i = 0; i < kTuningRailCount; ++i) {
    rails_[i] = DriftingReading(kRailNominalMillivolts[i], kRailBand, kRailStep,
                                kTuningVoltageTable[i].question);
    rail_readers_[i] = {{ReadRailVoltage}, this, i};
  }
}

int32_t HardwareMonitor::Temperature(uint32_t sensor) {
  switch (sensor) {
    case kSensorCpuTemperature:
      return cpu_temperature_.Next();
    case kSensorBoardTemperature:
      return board_temperature_.Next();
    default:
      return 0;
  }
}

int32_t HardwareMonitor::Voltage(uint32_t sensor) {
  switch (sensor) {
    case kSensorCoreVoltage:
      return core_voltage_.Next();
    case kSensor3V3:
      return supply_3v3_.Next();
    case kSensor5V:
      return supply_5v_.Next();
    case kSensor12V:
      return supply_12v_.Next();
    default:
      return 0;
  }
}

// The CPU fan cools the processor and the chassis fan the board: each follows its own sensor.
int32_t HardwareMonitor::FanSpeed(uint32_t sensor) {
  int channel = 0;
  int32_t tenths = 0;
  if (sensor == kSensorCpuFan) {
    channel = kCpuFanChannel;
    // Current() is used here where Temperature() calls Next(), so asking for a fan's speed does
    // not use up a temperature step.
    tenths = cpu_temperature_.Current();
  } else if (sensor == kSensorChassisFan) {
    channel = kChassisFanChannel;
    tenths = board_temperature_.Current();
  } else {
    return 0;
  }
  // The curve takes whole degrees and the division drops the fraction: 425 tenths is looked up as
  // 42.
  const int32_t rpm = static_cast<int32_t>(fans_.Speed(channel, tenths / kTenthsPerDegree));
  // Channels count from 1 and the array from 0. The jitter advances even when the fan is stopped.
  const int32_t jitter = fan_jitter_[channel - 1].Next();
  // A stopped fan must read exactly 0, so jitter is added to a turning fan only.
  return rpm == 0 ? 0 : rpm + jitter;
}

int32_t EFIAPI HardwareMonitor::ReadTemperature(HW_MONITOR_PROTOCOL* self, uint32_t sensor) {
  return Owner(self).Temperature(sensor);
}

int32_t EFIAPI HardwareMonitor::ReadVoltage(HW_MONITOR_PROTOCOL* self, uint32_t sensor) {
  return Owner(self).Voltage(sensor);
}

int32_t EFIAPI HardwareMonitor::ReadFanSpeed(HW_MONITOR_PROTOCOL* self, uint32_t sensor) {
  return Owner(self).FanSpeed(sensor);
}

EFI_STATUS EFIAPI HardwareMonitor::ReadFanRegister(SMART_FAN_PROTOCOL* self, uint8_t bank,
                                                   uint8_t reg, uint8_t* value) {
  return Owner(self).fans_.Read(bank, reg, value);
}

EFI_STATUS EFIAPI HardwareMonitor::WriteFanRegister(SMART_FAN_PROTOCOL* self, uint8_t bank,
                                                    uint8_t reg, uint8_t value) {
  return Owner(self).fans_.Write(bank, reg, value);
}

EFI_STATUS EFIAPI HardwareMonitor::ReadMemoryVoltage(MEMORY_VOLTAGE_PROTOCOL* self,
                                                     uint64_t* millivolts) {
  // Checked before the reading, so a rejected call takes no drift step.
  if (millivolts == nullptr) return EFI_INVALID_PARAMETER;
  *millivolts = Owner(self).MemoryVoltage();
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI HardwareMonitor::ReadRailVoltage(MEMORY_VOLTAGE_PROTOCOL* self,
                                                   uint64_t* millivolts) {
  if (millivolts == nullptr) return EFI_INVALID_PARAMETER;
  // The cast works because protocol is the first member of INSTANCE. The whole instance is needed
  // here, as its index tells which rail this reader serves.
  auto* instance = reinterpret_cast<INSTANCE<MEMORY_VOLTAGE_PROTOCOL>*>(self);
  *millivolts = instance->owner->RailVoltage(instance->index);
  return EFI_SUCCESS;
}
