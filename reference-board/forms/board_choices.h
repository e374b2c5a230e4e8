// The values that the board's one-of settings store, named once for the forms and the defaults.
#pragma once

#include <cstdint>

inline constexpr uint8_t kOff = 0;
inline constexpr uint8_t kOn = 1;
inline constexpr uint8_t kChoiceAuto = 0;

enum TUNING_PROFILE : uint8_t { kTuningAuto = 0, kTuningManual = 1, kTuningMemoryProfile = 2 };
enum MEMORY_FREQUENCY : uint8_t {
  kMemory2133 = 1,
  kMemory2400 = 2,
  kMemory2666 = 3,
  kMemory3200 = 4,
};
enum COMMAND_RATE : uint8_t { kCommandRateAuto = 0, kCommandRate1N = 1, kCommandRate2N = 2 };
enum ACTIVE_CORES : uint8_t { kAllCores = 0, kOneCore = 1, kTwoCores = 2, kFourCores = 4 };
enum SECURE_BOOT_MODE : uint8_t { kSecureBootStandard = 0, kSecureBootCustom = 1 };
enum OS_TYPE : uint8_t { kOsUefi = 0, kOsOther = 1 };
enum PENDING_OPERATION : uint8_t { kOperationNone = 0, kOperationClear = 1 };
enum DEVICE_CLASS : uint8_t {
  kFirstDeviceClass = 1,
  kClassHardDrive = kFirstDeviceClass,
  kClassOptical,
  kClassUsb,
  kClassNetwork,
};
// "Setup" byte 436 and the two look bytes beside it.
inline constexpr uint8_t kStartInQx = 1;
inline constexpr uint8_t kStartInAdvanced = 0;
inline constexpr uint8_t kSlidesOn = 0;
inline constexpr uint8_t kSlidesOff = 1;
inline constexpr uint8_t kBootMenuOn = 0;
inline constexpr uint8_t kBootMenuOff = 1;

// "ZFan": how a fan is driven, its profile and its warning limit.
enum FAN_CONTROL : uint8_t { kFanControlFullSpeed = 0, kFanControlAutomatic = 1 };
enum FAN_PROFILE : uint8_t {
  kFanProfileStandard = 0,
  kFanProfileSilent = 1,
  kFanProfileTurbo = 2,
  kFanProfileManual = 3,
};
enum FAN_LIMIT : uint8_t {
  kFanLimitIgnore = 0,
  kFanLimit200 = 1,
  kFanLimit300 = 2,
  kFanLimit400 = 3,
  kFanLimit500 = 4,
  kFanLimit600 = 5,
};
