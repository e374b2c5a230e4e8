#include "frontend/tools/board_info.h"

#include <cstring>
#include <string>

#include "browser/engine/build_settings.h"
#include "browser/lib/firmware_services.h"
#include "browser/lib/pool.h"
#include "browser/lib/wide_print.h"
#include "browser/variables/setup_changes.h"
#include "browser/variables/variable_cache.h"
#include "frontend/front_end_state.h"
#include "frontend/pages/hardware_monitor_panel.h"
#include "frontend/service/setup_service.h"
#include "frontend/string_tokens.h"
#include "frontend/tools/fan_tables.h"
#include "frontend/tools/flash_settings.h"
#include "frontend/tools/storage_ports.h"
#include "frontend/tools/token_texts.h"
#include "frontend/tools/tuning_values.h"
#include "uefi/board_contract.h"
#include "uefi/board_info.h"

namespace {

// Colour escapes of the text element: grey labels, white values, red warnings.
constexpr const CHAR16* kGrey = u"\x1B[;37;m";
constexpr const CHAR16* kWhite = u"\x1B[;45;m";
constexpr const CHAR16* kRed = u"\x1B[;42;m";

constexpr UINTN kZFanCpuLimit = 4;
constexpr UINTN kZFanChassisLimit = 22;
constexpr UINTN kZFanMinimumSize = 34;
constexpr UINTN kOcmrProfileByte = 8;
constexpr UINTN kOcmrModeByte = 13;
constexpr uint8_t kNotRemembered = 255;
constexpr UINTN kBrandBreakLimit = 38;
constexpr uint64_t kRpmPerLimitStep = 100;
constexpr uint64_t kMillivoltsPerVolt = 1000;
constexpr uint64_t kTenthsPerDegree = 10;

constexpr uint64_t kCoreVoltageWarning = 1630;
constexpr uint64_t kDramVoltageWarning = 2000;
constexpr uint64_t kCpuTemperatureWarning = 85;
constexpr uint64_t kBoardTemperatureWarning = 60;
struct RAIL_WINDOW {
  uint64_t low;
  uint64_t high;
};
constexpr RAIL_WINDOW k3V3Window = {2970, 3630};
constexpr RAIL_WINDOW k5VWindow = {4500, 5500};
constexpr RAIL_WINDOW k12VWindow = {10800, 13200};

constexpr const CHAR16* kDimmSlotNames[] = {u"DIMM_A1", u"DIMM_B1"};

MPRF_PROFILE_PROTOCOL* gMprf = nullptr;
uint8_t gRememberedTuning = kNotRemembered;
uint8_t gRememberedOcmrMode = kNotRemembered;
uint8_t gRememberedOcmrProfile = kNotRemembered;

template <typename T>
T* Locate(const EFI_GUID& guid) {
  void* interface = nullptr;
  if (gBootServices == nullptr ||
      gBootServices->locate_protocol(&guid, nullptr, &interface) != EFI_SUCCESS) {
    return nullptr;
  }
  return static_cast<T*>(interface);
}

// The engine's cached buffer of a variable, or null when it is absent or shorter than `minimum`.
uint8_t* CachedVariable(const CHAR16* name, const EFI_GUID& guid, UINTN minimum) {
  void* buffer = nullptr;
  UINTN size = 0;
  if (FindVariableByName(name, &guid, &buffer, &size) != EFI_SUCCESS || buffer == nullptr ||
      size < minimum) {
    return nullptr;
  }
  return static_cast<uint8_t*>(buffer);
}
uint8_t* CachedSetup(UINTN minimum) {
  return CachedVariable(u"Setup", kSetupVariableGuid, minimum);
}
uint8_t* CachedOcmr() {
  return CachedVariable(u"VARSTORE_OCMR_SETTINGS_NAME", kOcmrSettingsGuid, kOcmrModeByte + 1);
}

// A pool copy of at most kBoardTextCharacters - 1 characters of `text`.
CHAR16* PoolText(const std::u16string& text) {
  const UINTN length = std::min<UINTN>(text.size(), kBoardTextCharacters - 1);
  auto* copy = static_cast<CHAR16*>(AllocZeroedBuffer(kBoardTextCharacters * sizeof(CHAR16)));
  if (copy != nullptr) std::memcpy(copy, text.data(), length * sizeof(CHAR16));
  return copy;
}

std::u16string Format(const CHAR16* format, uint64_t first, uint64_t second = 0) {
  CHAR16 buffer[kBoardTextCharacters] = {};
  SPrintWide(buffer, kBoardTextCharacters, format, first, second);
  return buffer;
}

std::u16string Ascii(const char* text, UINTN limit) {
  std::u16string result;
  for (UINTN i = 0; text != nullptr && i < limit && text[i] != 0; ++i) {
    result.push_back(static_cast<unsigned char>(text[i]));
  }
  return result;
}

std::u16string Volts(uint64_t millivolts) {
  return Format(u"%d.%03d V", millivolts / kMillivoltsPerVolt, millivolts % kMillivoltsPerVolt);
}

std::u16string Warned(bool warn, const std::u16string& text) { return warn ? kRed + text : text; }

std::u16string Ratio(uint64_t milli) {
  const uint64_t whole = milli / 1000;
  uint64_t fraction = milli % 1000;
  if (fraction == 0) return Format(u"%dx", whole);
  std::u16string digits = Format(u"%03d", fraction);
  while (!digits.empty() && digits.back() == u'0') digits.pop_back();
  return Format(u"%d.", whole) + digits + u"x";
}

// The brand string, broken at the last space within its first characters when it is long. The
// protocol's own string is never written.
std::u16string CpuName() {
  auto* protocol = Locate<CPU_NAME_PROTOCOL>(kCpuNameProtocolGuid);
  CPU_NAME_RECORD* record = nullptr;
  if (protocol == nullptr ||
      protocol->get(protocol, kCpuNameSelectorBrand, &record) != EFI_SUCCESS || record == nullptr ||
      record->brand == nullptr) {
    return u" ";
  }
  std::u16string name = Ascii(record->brand, kBoardTextCharacters - 1);
  if (name.size() >= kBrandBreakLimit) {
    const size_t space = name.find_last_of(u' ', kBrandBreakLimit - 1);
    if (space != std::u16string::npos) name[space] = u'\n';
  }
  return name;
}

std::u16string FanText(uint64_t speed, uint8_t limit_byte) {
  if (speed == 0) return std::u16string(kGrey) + NotAvailableText();
  const uint64_t limit = (uint64_t{limit_byte} + 1) * kRpmPerLimitStep;
  // The unit in the language shown; the build checks that each language keeps the one number.
  const std::u16string unit = OwnText(kStrFanSpeed);
  std::u16string text = Format(unit.empty() ? u"%d RPM" : unit.c_str(), speed);
  return limit == kRpmPerLimitStep || speed > limit ? text : kRed + text;
}

uint64_t Value(uint32_t index) {
  uint64_t value = 0;
  GetBoardValue(index, &value);
  return value;
}

bool Outside(uint64_t value, RAIL_WINDOW window) {
  return value < window.low || value > window.high;
}

// This board has no storage-technology switch on the QX page.
bool NoStorageTechnology() { return false; }
uint64_t NoStorageTechnologyAction(uint8_t) { return 0; }

}  // namespace

BOARD_INFO_PROVIDERS gBoardInfoProviders = {
    .monitor_cpu_rows = 5,
    .monitor_memory_rows = 3,
    .monitor_voltage_rows = 3,
    .get_board_value = GetBoardValue,
    .fan_count = 2,
    .memory_slot_count = 2,
    .get_dimm_slot_text = GetDimmSlotText,
    .get_dashboard_text = GetDashboardText,
    .qx_fan_rows = 2,
    .read_board_setup_byte = ReadBoardSetupByte,
    .write_board_setup_byte = WriteBoardSetupByte,
    .storage_port_count = kStoragePorts,
    .get_sata_port_text = GetSataPortText,
    .storage_technology_item = 0,
    .storage_technology_state = NoStorageTechnology,
    .storage_technology_action = NoStorageTechnologyAction,
    .has_live_tuning_value = HasLiveTuningValue,
    .get_tuning_value_text = GetTuningValueText,
};

EFI_STATUS GetBoardValue(uint32_t index, uint64_t* value) {
  if (value == nullptr) return EFI_SUCCESS;
  *value = 0;
  const auto* cpu = Locate<CPU_INFO_PROTOCOL>(kCpuInfoProtocolGuid);
  auto* monitor = Locate<HW_MONITOR_PROTOCOL>(kHwMonitorProtocolGuid);
  auto reading = [&](HW_MONITOR_READ read, uint32_t sensor) -> int64_t {
    return monitor != nullptr && read != nullptr ? read(monitor, sensor) : 0;
  };
  auto unsigned_reading = [&](HW_MONITOR_READ read, uint32_t sensor) -> uint64_t {
    const int64_t raw = monitor != nullptr ? reading(read, sensor) : 0;
    return raw > 0 ? static_cast<uint64_t>(raw) : 0;
  };
  switch (index) {
    case kBoardCpuMhz:
      if (cpu != nullptr) *value = cpu->cpu_mhz;
      break;
    case kBoardBaseClock:
      if (cpu != nullptr) *value = cpu->base_clock_100khz;
      break;
    case kBoardRatio:
      if (cpu != nullptr) *value = cpu->ratio_milli;
      break;
    case kBoardMemoryMhz:
      if (cpu != nullptr) *value = cpu->memory_mhz;
      break;
    case kBoardMemoryMb:
      if (cpu != nullptr) *value = cpu->memory_mb;
      break;
    case kBoardCoreMillivolts:
      if (monitor != nullptr) *value = unsigned_reading(monitor->read_voltage, kSensorCoreVoltage);
      break;
    case kBoardCpuTemperature:
    case kBoardBoardTemperature: {
      if (monitor == nullptr) break;
      const uint32_t sensor =
          index == kBoardCpuTemperature ? kSensorCpuTemperature : kSensorBoardTemperature;
      // Truncated toward zero; a reading below freezing shows 0.
      const int64_t tenths = reading(monitor->read_temperature, sensor);
      *value = tenths > 0 ? static_cast<uint64_t>(tenths) / kTenthsPerDegree : 0;
      break;
    }
    case kBoardDramMillivolts:
      if (auto* dram = Locate<MEMORY_VOLTAGE_PROTOCOL>(kMemoryVoltageProtocolGuid)) {
        uint64_t millivolts = 0;
        if (dram->read(dram, &millivolts) == EFI_SUCCESS) *value = millivolts;
      }
      break;
    case kBoard12VMillivolts:
      if (monitor != nullptr) *value = unsigned_reading(monitor->read_voltage, kSensor12V);
      break;
    case kBoard5VMillivolts:
      if (monitor != nullptr) *value = unsigned_reading(monitor->read_voltage, kSensor5V);
      break;
    case kBoard3V3Millivolts:
      if (monitor != nullptr) *value = unsigned_reading(monitor->read_voltage, kSensor3V3);
      break;
    case kBoardCpuFanRpm:
      if (monitor != nullptr) *value = unsigned_reading(monitor->read_fan_speed, kSensorCpuFan);
      break;
    case kBoardChassisFanRpm:
      if (monitor != nullptr) *value = unsigned_reading(monitor->read_fan_speed, kSensorChassisFan);
      break;
    default:
      if (index >= kBoardSpareFanFirst && index <= kBoardSpareFanLast && monitor != nullptr) {
        *value = unsigned_reading(monitor->read_fan_speed, 0);
      }
      break;
  }
  return EFI_SUCCESS;
}

EFI_STATUS GetDashboardText(uint32_t index, CHAR16** text, uint64_t* raw) {
  if (text == nullptr) return EFI_SUCCESS;
  const uint8_t* setup = CachedSetup(1);
  const uint8_t* fan = CachedVariable(u"ZFan", kSetupVariableGuid, kZFanMinimumSize);
  if (setup == nullptr || fan == nullptr) return EFI_SUCCESS;
  FreePoolBuffer(*text);
  *text = nullptr;
  std::u16string line;
  switch (index) {
    case kDashboardIdentity:
      // The firmware's version as the flash utility shows it: its two parts joined.
      line = Ascii(gBuildSettings->board_model, kBoardTextCharacters) + u"    BIOS Ver. " +
             Ascii(gFlashSettings.version_major, kBoardTextCharacters) +
             Ascii(gFlashSettings.version_minor, kBoardTextCharacters);
      break;
    case kDashboardCpuName:
      line = CpuName();
      break;
    case kDashboardCpuSpeed:
      line = Format(u"%d MHz", Value(kBoardCpuMhz));
      break;
    case kDashboardBaseClock: {
      const uint64_t tenths = Value(kBoardBaseClock);
      line = Format(u"%d.%d MHz", tenths / 10, tenths % 10);
      break;
    }
    case kDashboardRatio:
      line = Ratio(Value(kBoardRatio));
      break;
    case kDashboardCoreVoltage: {
      const uint64_t millivolts = Value(kBoardCoreMillivolts);
      line = Warned(millivolts > kCoreVoltageWarning, Volts(millivolts));
      break;
    }
    case kDashboardCpuTemperature:
    case kDashboardBoardTemperature: {
      const bool cpu = index == kDashboardCpuTemperature;
      const uint64_t degrees = Value(cpu ? kBoardCpuTemperature : kBoardBoardTemperature);
      line = Warned(degrees >= (cpu ? kCpuTemperatureWarning : kBoardTemperatureWarning),
                    Format(u"%d", degrees) + u"°C");
      break;
    }
    case kDashboardMemory:
      line = Format(u"%d MB (DDR4 %dMHz)", Value(kBoardMemoryMb), Value(kBoardMemoryMhz));
      break;
    case kDashboardMemorySpeed:
      line = Format(u"%d MHz", Value(kBoardMemoryMhz));
      break;
    case kDashboardDramVoltage: {
      const uint64_t millivolts = Value(kBoardDramMillivolts);
      line = Warned(millivolts > kDramVoltageWarning, Volts(millivolts));
      break;
    }
    case kDashboardZeroVoltage:
      line = Volts(0);
      break;
    case kDashboardMemorySize:
      line = Format(u"%d MB", Value(kBoardMemoryMb));
      break;
    case kDashboard3V3:
    case kDashboard5V:
    case kDashboard12V: {
      const uint32_t source = index == kDashboard3V3  ? kBoard3V3Millivolts
                              : index == kDashboard5V ? kBoard5VMillivolts
                                                      : kBoard12VMillivolts;
      const RAIL_WINDOW window = index == kDashboard3V3  ? k3V3Window
                                 : index == kDashboard5V ? k5VWindow
                                                         : k12VWindow;
      const uint64_t millivolts = Value(source);
      line = Warned(Outside(millivolts, window), Volts(millivolts));
      break;
    }
    case kDashboardCpuFan:
    case kDashboardChassisFan:
    case kDashboardSpareFan: {
      const uint32_t source = index == kDashboardCpuFan       ? kBoardCpuFanRpm
                              : index == kDashboardChassisFan ? kBoardChassisFanRpm
                                                              : kBoardSpareFanLast;
      const uint64_t speed = Value(source);
      if (raw != nullptr) *raw = speed;
      line = FanText(speed, fan[index == kDashboardChassisFan ? kZFanChassisLimit : kZFanCpuLimit]);
      break;
    }
    default:
      return EFI_SUCCESS;
  }
  *text = PoolText(line);
  return EFI_SUCCESS;
}

EFI_STATUS GetDimmSlotText(UINTN slot, CHAR16** text) {
  if (text == nullptr || *text != nullptr) return EFI_SUCCESS;
  const CHAR16* name =
      slot < sizeof(kDimmSlotNames) / sizeof(kDimmSlotNames[0]) ? kDimmSlotNames[slot] : u"DIMM";
  std::u16string line = std::u16string(kGrey) + name + u": " + kWhite;
  if (auto* dimm = Locate<DIMM_INFO_PROTOCOL>(kDimmInfoProtocolGuid)) {
    DIMM_INFO_RECORD record = {};
    if (dimm->get(dimm, slot, &record) < 0 || record.size_mb == 0) {
      line += NotAvailableText();
    } else {
      std::u16string module;
      for (UINTN i = 0; i < kDimmNameCharacters && record.name[i] != 0; ++i) {
        module.push_back(record.name[i]);
      }
      line += module + Format(u" %dMB %dMHz", record.size_mb, record.speed_mhz);
    }
  }
  *text = PoolText(line);
  return EFI_SUCCESS;
}

EFI_STATUS ReadBoardSetupByte(uint8_t* value, uint8_t* count) {
  const uint8_t* setup = CachedSetup(kSetupTuningProfileOffset + 1);
  if (setup == nullptr) return EFI_NOT_FOUND;
  if (value != nullptr) *value = setup[kSetupTuningProfileOffset];
  if (count != nullptr) *count = kTuningProfileCount;
  return EFI_SUCCESS;
}

void WriteBoardSetupByte(uint8_t index) {
  uint8_t* setup = CachedSetup(kSetupTuningProfileOffset + 1);
  if (setup == nullptr || setup[kSetupTuningProfileOffset] == index) return;
  setup[kSetupTuningProfileOffset] = index;
  ApplyTuningProfileToOcmr();
  RequireReset();
}

void ApplyTuningProfileToOcmr() {
  const uint8_t* setup = CachedSetup(kSetupTuningProfileOffset + 1);
  uint8_t* ocmr = CachedOcmr();
  if (setup == nullptr || ocmr == nullptr) return;
  // Power Saving, Normal and Vorn Optimal: the memory tuning mode and profile bytes.
  constexpr uint8_t kModes[] = {1, 0, 0};
  constexpr uint8_t kProfiles[] = {0, 0, 1};
  const uint8_t index = setup[kSetupTuningProfileOffset];
  if (index >= sizeof(kModes)) return;
  ocmr[kOcmrModeByte] = kModes[index];
  ocmr[kOcmrProfileByte] = kProfiles[index];
  gRememberedOcmrMode = kModes[index];
  gRememberedOcmrProfile = kProfiles[index];
}

void RememberOcmrSettings() {
  const uint8_t* setup = CachedSetup(kSetupTuningProfileOffset + 1);
  const uint8_t* ocmr = CachedOcmr();
  if (setup != nullptr) gRememberedTuning = setup[kSetupTuningProfileOffset];
  if (ocmr == nullptr) return;
  gRememberedOcmrMode = ocmr[kOcmrModeByte];
  gRememberedOcmrProfile = ocmr[kOcmrProfileByte];
}

void ReadOcmrSettings() {
  uint8_t* setup = CachedSetup(kSetupTuningProfileOffset + 1);
  const uint8_t* ocmr = CachedOcmr();
  if (setup == nullptr || ocmr == nullptr) return;
  if (gRememberedOcmrMode == kNotRemembered || gRememberedOcmrProfile == kNotRemembered) {
    gRememberedOcmrMode = ocmr[kOcmrModeByte];
    gRememberedOcmrProfile = ocmr[kOcmrProfileByte];
  }
  // The memory tuning was edited on the pages: no preset describes it any more.
  if (ocmr[kOcmrModeByte] != gRememberedOcmrMode ||
      ocmr[kOcmrProfileByte] != gRememberedOcmrProfile) {
    setup[kSetupTuningProfileOffset] = kTuningCustomized;
    gRememberedTuning = kTuningCustomized;
  }
}

bool GetSetupFlagForFrontEnd() {
  const uint8_t* setup = CachedSetup(kSetupTabSlidesOffOffset + 1);
  return setup != nullptr && setup[kSetupTabSlidesOffOffset] == 0;
}

MPRF_PROFILE_PROTOCOL* MprfProfile() { return gMprf; }

namespace {

// The monitor panel's texts come from the same providers.
const CHAR16* MonitorText(uint32_t index) {
  static CHAR16* text = nullptr;
  uint64_t raw = 0;
  GetDashboardText(index, &text, &raw);
  return text;
}

}  // namespace

void RefreshBoardInfo() {
  gMprf = Locate<MPRF_PROFILE_PROTOCOL>(kMprfProfileProtocolGuid);
  gDashboardTextProvider = MonitorText;
  GetStorageDeviceText();
  LoadFanTables();
}
