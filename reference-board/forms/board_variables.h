// The board's setup variables: their names, GUIDs and layouts. "Setup" holds the board's own
// settings and a few bytes that the setup utility reads for its look; the fan variables and the
// memory-tuning variable are read by the setup utility's dashboard and tuning tools.
#pragma once

#include <cstddef>
#include <cstdint>

#include "uefi/base.h"
#include "uefi/board_contract.h"

inline constexpr const CHAR16* kBoardSetupVariable = u"Setup";
inline constexpr const CHAR16* kFanVariable = u"ZFan";
inline constexpr const CHAR16* kFanConfigVariable = u"ZFanConfig";
inline constexpr const CHAR16* kOcmrSettingsVariable = u"VARSTORE_OCMR_SETTINGS_NAME";

// The platform's network stack switch: byte 0 turns the stack on at the next start. The board
// starts with the stack off, which the online update turns on when it needs it.
inline constexpr const CHAR16* kNetworkStackVariable = u"NetworkStackVar";
inline constexpr size_t kNetworkStackBytes = 8;

// A voltage typed as text: "Auto" or volts such as "1.250".
inline constexpr size_t kVoltageCharacters = 8;
using VOLTAGE_TEXT = CHAR16[kVoltageCharacters];
inline constexpr size_t kVoltageRails = 9;
inline constexpr size_t kDeviceClasses = 4;

#pragma pack(push, 1)
// "Setup", 455 bytes.
struct BOARD_SETUP {
  uint8_t fast_boot;
  uint8_t cpu_virtualization;
  uint8_t multithreading;
  uint8_t active_cores;
  uint8_t serial_port;
  uint16_t serial_port_address;
  uint8_t onboard_audio;
  uint8_t network_controller;
  uint8_t security_device;
  uint8_t pending_security_operation;
  uint8_t secure_boot_mode;
  uint8_t os_type;
  uint8_t device_class_order[kDeviceClasses];
  uint8_t reserved0[3];
  uint16_t bclk_mhz;
  uint8_t cpu_core_ratio;
  uint8_t min_cache_ratio;
  uint8_t max_cache_ratio;
  uint8_t memory_frequency;
  VOLTAGE_TEXT rails[kVoltageRails];
  uint8_t cas_latency;
  uint8_t ras_to_cas_delay;
  uint8_t ras_precharge;
  uint8_t ras_active_time;
  uint8_t command_rate;
  uint16_t refresh_cycle_time;
  uint8_t write_recovery_time;
  uint8_t four_activate_window;
  uint8_t reserved1[66];
  uint8_t port_lines_hidden;  // 1 hides the storage-port lines of the QX page
  uint8_t reserved2[190];
  uint8_t start_in_qx;     // non-zero: setup opens on the QX page
  uint8_t tuning_profile;  // the QX page's tuning index
  uint8_t tab_slides_off;  // 0 slides the pages in on a tab change
  uint8_t reserved3[2];
  uint8_t boot_menu_disabled;  // 1: F8 opens no boot menu
  uint8_t reserved4[11];
  uint8_t brand_image_off;  // non-zero drops the brand image from the windows
  uint8_t reserved5;
};
#pragma pack(pop)
static_assert(sizeof(BOARD_SETUP) == kSetupVariableSize);
static_assert(offsetof(BOARD_SETUP, serial_port_address) == 5);
static_assert(offsetof(BOARD_SETUP, bclk_mhz) == 20);
static_assert(offsetof(BOARD_SETUP, rails) == 26);
static_assert(offsetof(BOARD_SETUP, cas_latency) == 170);
static_assert(offsetof(BOARD_SETUP, port_lines_hidden) == kSetupPortLinesHiddenOffset);
static_assert(offsetof(BOARD_SETUP, start_in_qx) == kSetupStartInQxOffset);
static_assert(offsetof(BOARD_SETUP, tuning_profile) == kSetupTuningProfileOffset);
static_assert(offsetof(BOARD_SETUP, tab_slides_off) == kSetupTabSlidesOffOffset);
static_assert(offsetof(BOARD_SETUP, boot_menu_disabled) == kSetupBootMenuDisabledOffset);
static_assert(offsetof(BOARD_SETUP, brand_image_off) == kSetupBrandImageOffOffset);

// "ZFan", 34 bytes: the fan choices of the fan tool. The bytes that these forms do not edit are
// the manual curve points, which the fan tool writes.
struct BOARD_FAN_SETTINGS {
  uint8_t cpu_control;
  uint8_t cpu_profile;
  uint8_t reserved0[2];
  uint8_t cpu_low_limit;  // warning limit: (value + 1) x 100 RPM, 0 never warns
  uint8_t cpu_curve[13];
  uint8_t chassis_control;
  uint8_t chassis_profile;
  uint8_t reserved1[2];
  uint8_t chassis_low_limit;
  uint8_t chassis_curve[10];
  uint8_t chassis_fan_off;
};
static_assert(sizeof(BOARD_FAN_SETTINGS) == 34);
static_assert(offsetof(BOARD_FAN_SETTINGS, cpu_low_limit) == 4);
static_assert(offsetof(BOARD_FAN_SETTINGS, chassis_control) == 18);
static_assert(offsetof(BOARD_FAN_SETTINGS, chassis_profile) == 19);
static_assert(offsetof(BOARD_FAN_SETTINGS, chassis_low_limit) == 22);

// "ZFanConfig", 56 bytes: the standard curve of each fan table and the profile offsets.
inline constexpr size_t kFanCurveBytes = 9;
inline constexpr size_t kFanOffsetBytes = 5;
struct BOARD_FAN_CURVES {
  uint8_t standard[4][kFanCurveBytes];  // CPU A, CPU B, chassis A, chassis B
  uint8_t turbo_offsets[2][kFanOffsetBytes];
  uint8_t silent_offsets[2][kFanOffsetBytes];
};
static_assert(sizeof(BOARD_FAN_CURVES) == 56);
static_assert(offsetof(BOARD_FAN_CURVES, turbo_offsets) == 36);
static_assert(offsetof(BOARD_FAN_CURVES, silent_offsets) == 46);

// "VARSTORE_OCMR_SETTINGS_NAME", 14 bytes: the memory controller's tuning bytes.
struct BOARD_OCMR_SETTINGS {
  uint8_t reserved0[8];
  uint8_t memory_profile;
  uint8_t reserved1[4];
  uint8_t tuning_mode;
};
static_assert(sizeof(BOARD_OCMR_SETTINGS) == 14);
static_assert(offsetof(BOARD_OCMR_SETTINGS, memory_profile) == 8);
static_assert(offsetof(BOARD_OCMR_SETTINGS, tuning_mode) == 13);

// The values the board ships with; the forms mark the same values as their defaults.
BOARD_SETUP DefaultBoardSetup();
BOARD_FAN_SETTINGS DefaultFanSettings();
BOARD_FAN_CURVES DefaultFanCurves();
BOARD_OCMR_SETTINGS DefaultOcmrSettings();
