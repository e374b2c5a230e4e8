// The fan tables of the fan tools: four tables built from the fan variables (CPU A and B, chassis
// A and B), the active table of each fan that the fan window shows and the platform reads, and the
// programming of the fan controller's channels for a chosen profile.
#pragma once

#include <cstdint>

#include "uefi/base.h"
#include "uefi/fan_table.h"

enum FanTableIndex : uint32_t {
  kFanTableCpuA = 0,
  kFanTableCpuB = 1,
  kFanTableChassisA = 2,
  kFanTableChassisB = 3,
};
inline constexpr uint32_t kFanTableCount = 4;

// Which of a fan's tables ApplyFanProfile uses; the CPU fan's two-slope choice programs table A
// with two slopes.
inline constexpr uint32_t kFanUseTableA = 0;
inline constexpr uint32_t kFanUseTableB = 1;
inline constexpr uint32_t kFanUseTableATwoSlopes = 2;

// The highest temperature of the manual curve, in degrees Celsius.
inline constexpr uint32_t kFanManualTopTemperature = 75;

extern FAN_TABLE gFanTables[kFanTableCount];
// The CPU fan's active table, then the chassis fan's; the published protocol points here.
extern FAN_TABLE gActiveFanTables[2];
// The handle the tables are published on, once they have been.
extern EFI_HANDLE gFanTableHandle;

// The active table of a fan id, or null for another id.
FAN_TABLE* ActiveFanTable(uint32_t fan_id);

// Percent and PWM units, rounded to the nearest.
uint32_t FanPercentToPwm(uint32_t percent);
uint32_t FanPwmToPercent(uint32_t pwm);

// A slope register's value for a rise of `dy` duty units over `dx` degrees: whole units in bits 3
// and up, eighths below, held between 0 and the register's 127. No run (dx <= 0) is the steepest.
uint8_t FanSlope(int32_t dy, int32_t dx);

// Rebuilds the four tables and the active pair from the fan variables and publishes them, the
// first time on a new handle, later by reinstalling them there. Without the engine's "ZFan" and
// "ZFanConfig" the tables keep their initial curves and nothing is published.
EFI_STATUS LoadFanTables();

// Keeps the manual curve's temperatures apart: x0 at the minimum, each point at least five
// degrees above the last, x4 at most `top`. Duties are left alone.
void ClampFanCurvePoints(FAN_CURVE* curve, uint32_t top, uint32_t minimum_temperature);

// Makes the fan's A or B table its active one; for the chassis fan the header's drive mode is
// switched with it. `header` is used when `use_b` is neither 0 nor 1.
void SelectFanTable(uint32_t fan_id, uint8_t use_b, uint8_t header);

// Stores the choice in the engine's "ZFan" and programs the fan's channel. `curve` is the manual
// curve (used in Manual only), `table` one of kFanUseTable*, `fan_off` the chassis fan's stop
// below the first point. Does nothing without the variable, the fan controller or a valid mode.
void ApplyFanProfile(uint32_t fan_id, uint32_t mode, const FAN_CURVE* curve, uint32_t table,
                     uint8_t fan_off);
