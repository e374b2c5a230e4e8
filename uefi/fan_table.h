// The fan tables that the setup utility publishes to the platform's other drivers: for each of
// the board's two fan headers, the curve of every fan profile and the lowest point of the manual
// curve. This is our declaration of a board protocol that the standard does not define; the
// protocol's interface is the CPU fan's table, followed directly by the chassis fan's.
#pragma once

#include <cstddef>
#include <cstdint>

#include "uefi/base.h"

inline constexpr EFI_GUID kFanTableProtocolGuid = {
    0x668A01C6, 0x3A88, 0x4C0A, {0x91, 0x52, 0xA1, 0xB8, 0x3F, 0xB8, 0x41, 0x96}};

inline constexpr uint32_t kFanIdCpu = 14;
inline constexpr uint32_t kFanIdChassis = 15;

// A fan's profile. The order of the curve slots differs: see FanCurveSlot.
enum FanMode : uint32_t {
  kFanModeStandard = 0,
  kFanModeSilent = 1,
  kFanModeTurbo = 2,
  kFanModeManual = 3,
  kFanModeFullSpeed = 4,
};
inline constexpr uint32_t kFanModeCount = 5;

// Curve types: two slopes with a break point, or one slope. kFanCurveNoTypeSwitch programs one
// slope too and marks a header that cannot be switched between its two tables.
inline constexpr uint32_t kFanCurveTwoSlopes = 0;
inline constexpr uint32_t kFanCurveOneSlope = 1;
inline constexpr uint32_t kFanCurveNoTypeSwitch = 2;

// Five points ordered by temperature: degrees Celsius, and duties in PWM units 0 to 255.
inline constexpr int kFanCurvePoints = 5;
struct FAN_CURVE {
  uint32_t temperature[kFanCurvePoints];
  uint32_t duty[kFanCurvePoints];
};
static_assert(sizeof(FAN_CURVE) == 40);

enum FanCurveSlot : uint32_t {
  kFanSlotStandard = 0,
  kFanSlotTurbo = 1,
  kFanSlotSilent = 2,
  kFanSlotFullSpeed = 3,
  kFanSlotManual = 4,
};
inline constexpr uint32_t kFanSlotCount = 5;

struct FAN_TABLE {
  uint32_t fan_id;
  uint32_t mode;
  uint32_t curve_type;
  uint8_t fan_off_supported;
  uint8_t fan_off_enabled;
  uint8_t reserved[2];
  FAN_CURVE curves[kFanSlotCount];
  uint32_t minimum_temperature;
  uint32_t minimum_duty;
};
static_assert(sizeof(FAN_TABLE) == 224);
static_assert(offsetof(FAN_TABLE, curve_type) == 8);
static_assert(offsetof(FAN_TABLE, fan_off_supported) == 12);
static_assert(offsetof(FAN_TABLE, fan_off_enabled) == 13);
static_assert(offsetof(FAN_TABLE, curves) == 16);
static_assert(offsetof(FAN_TABLE, minimum_temperature) == 216);
static_assert(offsetof(FAN_TABLE, minimum_duty) == 220);

// The protocol's interface: the CPU fan's active table, then the chassis fan's.
struct FAN_TABLE_PROTOCOL {
  FAN_TABLE cpu;
  FAN_TABLE chassis;
};
static_assert(sizeof(FAN_TABLE_PROTOCOL) == 2 * sizeof(FAN_TABLE));
static_assert(offsetof(FAN_TABLE_PROTOCOL, chassis) == 224);
