// The board's information protocols: the facts and live readings that the setup utility shows on
// its dashboard and next to the tuning controls (CPU, memory, sensors, storage ports, the memory
// profile switch and the rail voltages). These are our declarations of board protocols that the
// standard does not define; each belongs to the board, which keeps its data valid for the boot.
#pragma once

#include <cstddef>
#include <cstdint>

#include "uefi/base.h"

// CPU_INFO_PROTOCOL: the interface itself is the record.
inline constexpr EFI_GUID kCpuInfoProtocolGuid = {
    0x3B1E6F42, 0x8D07, 0x4C5A, {0x9A, 0x21, 0x5E, 0x6C, 0x0F, 0x38, 0xB4, 0x71}};
struct CPU_INFO_PROTOCOL {
  uint32_t cpu_mhz;
  uint32_t base_clock_100khz;  // tenths of a megahertz
  uint32_t ratio_milli;        // the core ratio in thousandths
  uint32_t memory_mhz;
  uint32_t memory_mb;
};
static_assert(sizeof(CPU_INFO_PROTOCOL) == 20);
static_assert(offsetof(CPU_INFO_PROTOCOL, memory_mb) == 16);

// HW_MONITOR_PROTOCOL: readings by sensor id; an unknown id reads 0.
inline constexpr EFI_GUID kHwMonitorProtocolGuid = {
    0x84C0D5E7, 0x2A19, 0x4F3B, {0xB6, 0x4D, 0x17, 0xE2, 0x9C, 0x50, 0xA3, 0x8E}};
inline constexpr uint32_t kSensorCpuTemperature = 2333;
inline constexpr uint32_t kSensorBoardTemperature = 2335;
inline constexpr uint32_t kSensorCpuFan = 2337;
inline constexpr uint32_t kSensorChassisFan = 2339;
inline constexpr uint32_t kSensorCoreVoltage = 2341;
inline constexpr uint32_t kSensor3V3 = 2343;
inline constexpr uint32_t kSensor5V = 2345;
inline constexpr uint32_t kSensor12V = 2347;

struct HW_MONITOR_PROTOCOL;
using HW_MONITOR_READ = int32_t(EFIAPI*)(HW_MONITOR_PROTOCOL* self, uint32_t sensor);
struct HW_MONITOR_PROTOCOL {
  HW_MONITOR_READ read_temperature;  // tenths of a degree Celsius
  HW_MONITOR_READ read_voltage;      // millivolts
  HW_MONITOR_READ read_fan_speed;    // revolutions per minute
};
static_assert(sizeof(HW_MONITOR_PROTOCOL) == 24);

// MEMORY_VOLTAGE_PROTOCOL: the DRAM rail's voltage, in millivolts. Each tuning rail has a
// protocol of the same shape under its own GUID.
struct MEMORY_VOLTAGE_PROTOCOL;
using VOLTAGE_READ = EFI_STATUS(EFIAPI*)(MEMORY_VOLTAGE_PROTOCOL* self, uint64_t* millivolts);
struct MEMORY_VOLTAGE_PROTOCOL {
  VOLTAGE_READ read;
};
inline constexpr EFI_GUID kMemoryVoltageProtocolGuid = {
    0x5F2C8A0D, 0x41B6, 0x4E93, {0x8C, 0x7A, 0x2D, 0x90, 0x64, 0xE1, 0x5B, 0x07}};

// The tuning rails: each tuning question's prompt token with the GUID of the protocol that reads
// its rail. A row with flags 0 ends the table; a search takes the first row of a question.
struct TUNING_VOLTAGE_ENTRY {
  uint32_t flags;
  uint16_t second_id;
  uint16_t question;
  EFI_GUID rail;
};
static_assert(sizeof(TUNING_VOLTAGE_ENTRY) == 24);
static_assert(offsetof(TUNING_VOLTAGE_ENTRY, question) == 6);
static_assert(offsetof(TUNING_VOLTAGE_ENTRY, rail) == 8);
inline constexpr uint32_t kTuningVoltageShown = 1;
inline constexpr TUNING_VOLTAGE_ENTRY kTuningVoltageTable[] = {
    {kTuningVoltageShown,
     10364,
     1807,
     {0x2AE82C66, 0x56F0, 0x47CC, {0xAC, 0x88, 0x64, 0x13, 0xDF, 0x3D, 0x2B, 0x13}}},
    {kTuningVoltageShown,
     10368,
     1833,
     {0x6AFC9097, 0x9A43, 0x4BDC, {0x80, 0xBF, 0x48, 0x71, 0x67, 0x96, 0x7D, 0xB8}}},
    {kTuningVoltageShown,
     10373,
     1906,
     {0x6895BF48, 0x92A7, 0x4AAE, {0xBD, 0xC8, 0x7E, 0x8B, 0x12, 0x31, 0xC4, 0xFF}}},
    {kTuningVoltageShown,
     10374,
     1909,
     {0xD9E31335, 0x3EAE, 0x43A0, {0x92, 0x7D, 0x35, 0x3E, 0x73, 0x0E, 0x9C, 0x02}}},
    {kTuningVoltageShown,
     10375,
     1912,
     {0x7A820971, 0x026C, 0x4413, {0x85, 0x09, 0xD1, 0x28, 0x27, 0x4A, 0x2B, 0x7B}}},
    {kTuningVoltageShown,
     10376,
     1915,
     {0x100B7135, 0x7E0D, 0x4F78, {0xA0, 0x11, 0x5C, 0xBD, 0x68, 0x39, 0xE9, 0x2A}}},
    {kTuningVoltageShown,
     10377,
     1915,
     {0x100B7135, 0x7E0D, 0x4F78, {0xA0, 0x11, 0x5C, 0xBD, 0x68, 0x39, 0xE9, 0x2A}}},
    {kTuningVoltageShown,
     10378,
     1919,
     {0x9655D846, 0x8F47, 0x4C1C, {0xBC, 0x18, 0x97, 0xC1, 0x83, 0x73, 0x93, 0xAE}}},
    {kTuningVoltageShown,
     10380,
     1927,
     {0xBA096440, 0x09FB, 0x4703, {0xA9, 0xFB, 0x10, 0xEF, 0x9C, 0xA4, 0x07, 0x78}}},
    {kTuningVoltageShown,
     10381,
     1929,
     {0xB5C460EC, 0xF065, 0x4B46, {0xA4, 0x6C, 0x57, 0xA5, 0x79, 0xB0, 0xBD, 0xA3}}},
    {},
};
inline constexpr size_t kTuningVoltageRows =
    sizeof(kTuningVoltageTable) / sizeof(kTuningVoltageTable[0]) - 1;

// CPU_NAME_PROTOCOL: the processor's identity; the brand string is ASCII and NUL-terminated.
inline constexpr EFI_GUID kCpuNameProtocolGuid = {
    0xC9A4E713, 0x6B2F, 0x4D58, {0x81, 0x3E, 0xA0, 0x57, 0xD2, 0x6C, 0x19, 0xF4}};
struct CPU_NAME_RECORD {
  uint32_t signature;  // CPUID leaf 1 EAX
  uint32_t reserved;
  char* brand;
};
static_assert(offsetof(CPU_NAME_RECORD, brand) == 8);
struct CPU_NAME_PROTOCOL;
inline constexpr UINTN kCpuNameSelectorBrand = 0;
using CPU_NAME_GET = EFI_STATUS(EFIAPI*)(CPU_NAME_PROTOCOL* self, UINTN selector,
                                         CPU_NAME_RECORD** record);
struct CPU_NAME_PROTOCOL {
  CPU_NAME_GET get;
};

// DIMM_INFO_PROTOCOL: the module in a memory slot; a negative status means the slot is empty.
inline constexpr EFI_GUID kDimmInfoProtocolGuid = {
    0x1E7B3C95, 0xD04A, 0x4A6F, {0xB2, 0x58, 0x6F, 0x13, 0x8E, 0xC7, 0x42, 0xAD}};
inline constexpr size_t kDimmNameCharacters = 52;
struct DIMM_INFO_RECORD {
  CHAR16 name[kDimmNameCharacters];
  uint64_t size_mb;
  uint64_t speed_mhz;
};
static_assert(sizeof(DIMM_INFO_RECORD) == 120);
static_assert(offsetof(DIMM_INFO_RECORD, size_mb) == 104);
struct DIMM_INFO_PROTOCOL;
using DIMM_INFO_GET = EFI_STATUS(EFIAPI*)(DIMM_INFO_PROTOCOL* self, UINTN slot,
                                          DIMM_INFO_RECORD* record);
struct DIMM_INFO_PROTOCOL {
  DIMM_INFO_GET get;
};

// STORAGE_PORT_PROTOCOL: the chipset port behind the board's storage; only the record is read.
inline constexpr EFI_GUID kStoragePortProtocolGuid = {
    0x6D08F2B1, 0x7C3E, 0x4195, {0xA4, 0x6B, 0xE8, 0x21, 0x5D, 0x9F, 0x30, 0xC6}};
inline constexpr uint8_t kStoragePortNone = 255;
struct STORAGE_PORT_RECORD {
  uint8_t port_index;
  uint8_t reserved[3];
  uint32_t chipset_id;  // the chipset's PCI vendor and device
};
static_assert(sizeof(STORAGE_PORT_RECORD) == 8);
struct STORAGE_PORT_PROTOCOL {
  uint64_t revision;
  void* reserved1;
  void* reserved2;
  STORAGE_PORT_RECORD* record;
};
static_assert(offsetof(STORAGE_PORT_PROTOCOL, record) == 24);

// MPRF_PROFILE_PROTOCOL: the memory profile switch; the profile's name follows the functions.
inline constexpr EFI_GUID kMprfProfileProtocolGuid = {
    0xA7F5196C, 0x3E84, 0x4B20, {0x9D, 0x0E, 0x4C, 0xB8, 0x72, 0x6A, 0xE5, 0x13}};
inline constexpr uint8_t kMprfNone = 0;
inline constexpr uint8_t kMprfProfile1 = 1;
inline constexpr uint8_t kMprfProfile2 = 2;
inline constexpr uint8_t kMprfBoth = 3;
inline constexpr uint8_t kMprfNotSelected = 255;
inline constexpr size_t kMprfNameCharacters = 32;
struct MPRF_PROFILE_PROTOCOL;
struct MPRF_PROFILE_PROTOCOL {
  uint8_t(EFIAPI* availability)(MPRF_PROFILE_PROTOCOL* self);
  EFI_STATUS(EFIAPI* select)(MPRF_PROFILE_PROTOCOL* self, uint8_t index);
  EFI_STATUS(EFIAPI* current)(MPRF_PROFILE_PROTOCOL* self, uint8_t* index);
  CHAR16 name[kMprfNameCharacters];
};
static_assert(offsetof(MPRF_PROFILE_PROTOCOL, name) == 24);
