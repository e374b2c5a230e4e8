// The board information that the QX page and the hardware-monitor panel show (processor, memory,
// sensors, fans, storage ports) and the QX System Tuning index kept in "Setup". Every value goes
// through the providers of one table, so that a board port changes one place; a missing board
// protocol gives 0 or "N/A", never an error.
#pragma once

#include <cstdint>

#include "frontend/tools/storage_ports.h"
#include "uefi/base.h"

// The longest text a provider hands out, in characters with the terminator.
inline constexpr UINTN kBoardTextCharacters = 81;

// Raw board values by index.
enum BoardValueIndex : uint32_t {
  kBoardCpuMhz = 0,
  kBoardBaseClock = 1,  // tenths of a megahertz
  kBoardRatio = 2,      // thousandths
  kBoardCoreMillivolts = 3,
  kBoardCpuTemperature = 4,
  kBoardBoardTemperature = 5,
  kBoardMemoryMhz = 7,
  kBoardDramMillivolts = 8,
  kBoardMemoryMb = 10,
  kBoard12VMillivolts = 11,
  kBoard5VMillivolts = 12,
  kBoard3V3Millivolts = 13,
  kBoardCpuFanRpm = 14,
  kBoardChassisFanRpm = 15,
  kBoardSpareFanFirst = 16,
  kBoardSpareFanLast = 19,
};

// Dashboard texts by index (see GetDashboardText).
enum DashboardIndex : uint32_t {
  kDashboardIdentity = 0,
  kDashboardCpuName = 1,
  kDashboardCpuSpeed = 2,
  kDashboardBaseClock = 3,
  kDashboardRatio = 4,
  kDashboardCoreVoltage = 5,
  kDashboardCpuTemperature = 6,
  kDashboardBoardTemperature = 7,
  kDashboardMemory = 8,
  kDashboardMemorySpeed = 9,
  kDashboardDramVoltage = 10,
  kDashboardZeroVoltage = 11,
  kDashboardMemorySize = 12,
  kDashboard3V3 = 13,
  kDashboard5V = 14,
  kDashboard12V = 15,
  kDashboardCpuFan = 16,
  kDashboardChassisFan = 17,
  kDashboardSpareFan = 21,
};

// The QX System Tuning profiles kept in "Setup".
inline constexpr uint8_t kTuningProfileCount = 4;
inline constexpr uint8_t kTuningCustomized = 3;

struct BOARD_INFO_PROVIDERS {
  uint64_t monitor_cpu_rows;
  uint64_t monitor_memory_rows;
  uint64_t monitor_voltage_rows;
  EFI_STATUS (*get_board_value)(uint32_t index, uint64_t* value);
  uint64_t fan_count;
  uint64_t memory_slot_count;
  EFI_STATUS (*get_dimm_slot_text)(UINTN slot, CHAR16** text);
  EFI_STATUS (*get_dashboard_text)(uint32_t index, CHAR16** text, uint64_t* raw);
  uint64_t qx_fan_rows;
  EFI_STATUS (*read_board_setup_byte)(uint8_t* value, uint8_t* count);
  void (*write_board_setup_byte)(uint8_t index);
  uint64_t storage_port_count;
  EFI_STATUS (*get_sata_port_text)(UINTN port, const CHAR16** text);
  // When nonzero, the QX page's storage-technology row is a switch with this state and action.
  uint64_t storage_technology_item;
  bool (*storage_technology_state)();
  uint64_t (*storage_technology_action)(uint8_t state);
  bool (*has_live_tuning_value)(uint16_t question, uint8_t* flag);
  EFI_STATUS (*get_tuning_value_text)(uint16_t question, uint8_t kind, CHAR16** text);
};
extern BOARD_INFO_PROVIDERS gBoardInfoProviders;

// Raw value of `index`; 0 when its protocol is missing or the index has no source. Always
// EFI_SUCCESS.
EFI_STATUS GetBoardValue(uint32_t index, uint64_t* value);
// Frees *text and replaces it with the formatted value of `index` (null for an index without a
// text); *raw takes a fan's speed. Nothing happens without the cached "Setup" and "ZFan".
EFI_STATUS GetDashboardText(uint32_t index, CHAR16** text, uint64_t* raw);
// Only when *text is null: "DIMM_A1: " and the module in that slot, or "N/A".
EFI_STATUS GetDimmSlotText(UINTN slot, CHAR16** text);
// The QX System Tuning index ("Setup" byte 437) and the number of profiles.
EFI_STATUS ReadBoardSetupByte(uint8_t* value, uint8_t* count);
// Stores a new tuning index, maps it onto the memory tuning bytes and asks for a reset.
void WriteBoardSetupByte(uint8_t index);
// Marks the tuning "Customized" when the memory tuning bytes no longer match the remembered ones.
void ReadOcmrSettings();
// Remembers the current tuning index and memory tuning bytes as the saved state.
void RememberOcmrSettings();
// Writes the memory tuning bytes of the current tuning index.
void ApplyTuningProfileToOcmr();
// True when "Setup" byte 438 is 0.
bool GetSetupFlagForFrontEnd();
// At setup entry: finds the board's protocols and builds the storage lines.
void RefreshBoardInfo();

// The memory-profile switch, or null when the board has none (valid after RefreshBoardInfo).
struct MPRF_PROFILE_PROTOCOL;
MPRF_PROFILE_PROTOCOL* MprfProfile();
