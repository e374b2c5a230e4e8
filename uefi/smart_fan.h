// The board's fan controller: the smart-fan registers of its Super I/O chip, banked bytes read and
// written one at a time, and the request by which the setup utility asks the board to calibrate
// its fans. These are our declarations of board protocols that the standard does not define.
#pragma once

#include <cstddef>
#include <cstdint>

#include "uefi/base.h"

inline constexpr EFI_GUID kSmartFanProtocolGuid = {
    0x6903637D, 0xEDB3, 0x4B98, {0xA0, 0xC3, 0xD4, 0xAC, 0x7E, 0x87, 0x8B, 0xC3}};

struct SMART_FAN_PROTOCOL;
using SMART_FAN_READ = EFI_STATUS(EFIAPI*)(SMART_FAN_PROTOCOL* self, uint8_t bank, uint8_t reg,
                                           uint8_t* value);
using SMART_FAN_WRITE = EFI_STATUS(EFIAPI*)(SMART_FAN_PROTOCOL* self, uint8_t bank, uint8_t reg,
                                            uint8_t value);
using SMART_FAN_UNUSED = void*;

struct SMART_FAN_PROTOCOL {
  SMART_FAN_UNUSED member0;
  SMART_FAN_UNUSED member1;
  SMART_FAN_UNUSED member2;
  SMART_FAN_UNUSED member3;
  SMART_FAN_READ read;
  SMART_FAN_WRITE write;
};
static_assert(offsetof(SMART_FAN_PROTOCOL, read) == 4 * sizeof(void*));
static_assert(offsetof(SMART_FAN_PROTOCOL, write) == 5 * sizeof(void*));

// Installing any interface under this GUID asks the board to calibrate its fans; the board then
// stores "FanCalibrateData" and "FanCalibrateFlag".
inline constexpr EFI_GUID FAN_TUNING_REQUEST = {
    0x11E1E16E, 0x6536, 0x45B2, {0xB4, 0xBD, 0x1B, 0xD9, 0x2C, 0x05, 0x16, 0xDC}};

// "FanCalibrateData": the lowest duty, in percent, at which each fan still turns.
inline constexpr EFI_GUID kFanCalibrateDataGuid = {
    0x948343AC, 0xA700, 0x4FAB, {0x91, 0xC1, 0xAC, 0x27, 0xC1, 0x6A, 0x0C, 0xC3}};
inline constexpr const CHAR16* kFanCalibrateDataName = u"FanCalibrateData";
struct FAN_CALIBRATE_DATA {
  uint8_t cpu_min_duty_percent;
  uint8_t chassis_min_duty_percent;
};
static_assert(sizeof(FAN_CALIBRATE_DATA) == 2);

// "FanCalibrateFlag", under the setup GUID: which of a fan's tables the calibration applies to.
inline constexpr const CHAR16* kFanCalibrateFlagName = u"FanCalibrateFlag";
inline constexpr uint32_t kFanCalibrationTableB = 1;
inline constexpr uint32_t kFanCalibrationTableA = 2;
struct FAN_CALIBRATE_FLAG {
  uint32_t cpu;
  uint32_t chassis;
};
static_assert(sizeof(FAN_CALIBRATE_FLAG) == 8);
