#include "frontend/tools/tuning_values.h"

#include <span>

#include "browser/lib/firmware_services.h"
#include "browser/lib/pool.h"
#include "browser/lib/wide_print.h"
#include "frontend/service/setup_service.h"
#include "frontend/tools/board_info.h"
#include "platform/hardware.h"
#include "uefi/board_info.h"

namespace {

// The board kinds that the platform-type query reports.
enum PlatformType : uint8_t {
  kPlatformWithoutRegisters = 0,
  kPlatformTwoControllers = 1,   // two DRAM controllers on device 24, selected in function 1
  kPlatformMemoryChannels = 2,   // memory controllers reached through the index/data pair
  kPlatformSwappedChannels = 3,  // as 2, with the channels the other way round
};

// Configuration space, memory-mapped; an address is bus << 20 | device << 15 | function << 12.
constexpr uintptr_t kPciExpressBase = 0xF8000000;
constexpr uint32_t kDctFunction1 = (24u << 15) | (1u << 12);
constexpr uint32_t kDctFunction2 = (24u << 15) | (2u << 12);
constexpr uint32_t kDctSelectRegister = kDctFunction1 | 0x10C;
constexpr uint32_t kDctSelectMask = 0x7;
constexpr uint32_t kDctSelectController1 = 0x1;
constexpr uint32_t kDctChannelPresence[] = {kDctFunction2 | 0x40, kDctFunction2 | 0x48};
constexpr uint32_t kDctExtraIndex = kDctFunction2 | 0x98;
constexpr uint32_t kDctExtraData = kDctFunction2 | 0x9C;
constexpr uint32_t kDctExtraReady = 0x80000000;
// The controller answers within microseconds; a millisecond is plenty.
constexpr UINTN kDctExtraPolls = 1000;
constexpr UINTN kDctExtraPollMicroseconds = 1;

// The host bridge's index/data pair into the memory controllers.
constexpr uint32_t kSmnIndex = 0xB8;
constexpr uint32_t kSmnData = 0xBC;
constexpr uint32_t kChannelBase0 = 0x50000;
constexpr uint32_t kChannelBase1 = 0x150000;
constexpr uint32_t kChannelPresenceRegister = 0x200;
constexpr uint32_t kChannelPresenceMask = 0x7F;

// A row whose shift is this is read whole on channel A and shifted by its own amount on B.
constexpr uint32_t kSpecialShift = 0xFFFFFFFF;
constexpr uint16_t kQuestionRoundTrip = 1983;
constexpr uint16_t kQuestionWriteToRead = 2141;
constexpr uint32_t kRoundTripShiftB = 16;
constexpr uint32_t kWriteToReadShiftB = 8;
// This register counts from 0 where the setting counts from 1.
constexpr uint16_t kQuestionCountedFromZero = 2017;

constexpr uint8_t kChannels = 2;

// Memory controller registers in configuration space of device 24, function 2.
constexpr DCT_REGISTER_ROW kDctRegisters[] = {
    {1971, 0xC2200, 0x1F, 0},
    {1973, 0xC2200, 0x1F, 8},
    {1975, 0xC2200, 0x1F, 16},
    {1977, 0xC2200, 0x3F, 24},
    {2017, 0xC2094, 0x1, 20},
    {1979, 0xC2204, 0x7F, 0},
    {2056, 0xC2204, 0xF, 24},
    {2058, 0xC2204, 0xF, 8},
    {2064, 0xC2204, 0xF, 12},
    {1981, 0xC220C, 0xF, 8},
    {2066, 0xC220C, 0xF, 12},
    {2054, 0xC220C, 0x1F, 0},
    {2060, 0xC222C, 0x1F, 0},
    {2062, 0xC2204, 0x3F, 16},
    {1983, 0xC22A0, 0x7FF, kSpecialShift},
    {2076, 0xC2218, 0x3, 30},
    {2078, 0xC2218, 0xF, 24},
    {2080, 0xC2218, 0xF, 16},
    {2082, 0xC2218, 0xF, 8},
    {2084, 0xC2218, 0xF, 0},
    {2086, 0xC221C, 0xF, 28},
    {2088, 0xC221C, 0xF, 24},
    {2090, 0xC221C, 0x1F, 16},
    {2092, 0xC221C, 0x1F, 8},
    {2119, 0xC2214, 0xF, 16},
    {2121, 0xC2214, 0xF, 8},
    {2123, 0xC2214, 0xF, 0},
    {2125, 0xC220C, 0x7FF, 20},
    {2117, 0xC2094, 0x1, 15},
    {2127, 0xC2208, 0x3FF, 20},
    {2129, 0xC2208, 0xFFFF, 0},
    {2131, 0xC2220, 0x3F, 8},
    {2133, 0xC2220, 0xF, 0},
    {2135, 0xC2224, 0xFF, 24},
    {2137, 0xC2224, 0xF, 8},
    {2139, 0xC2224, 0x1F, 0},
    {2141, 0xC2228, 0xFF, kSpecialShift},
    {2145, 0xC222C, 0xFF, 24},
};

// Memory channel registers, relative to the channel's base behind the index/data pair.
constexpr DCT_REGISTER_ROW kChannelRegisters[] = {
    {1971, 0x204, 0x3F, 0},   {1975, 0x208, 0x3F, 16},  {1977, 0x204, 0x7F, 8},
    {2094, 0x204, 0x3F, 16},  {2096, 0x204, 0x3F, 24},  {2064, 0x20C, 0x1F, 8},
    {2058, 0x20C, 0x1F, 0},   {2147, 0x208, 0xFF, 0},   {2149, 0x20C, 0x1F, 0},
    {2151, 0x20C, 0x1F, 8},   {2153, 0x210, 0x7F, 0},   {2155, 0x214, 0x1F, 8},
    {2157, 0x214, 0x7F, 16},  {2159, 0x218, 0x7F, 0},   {2161, 0x21C, 0xFFF, 20},
    {2163, 0x220, 0xF, 24},   {2165, 0x224, 0xF, 24},   {2167, 0x260, 0x7FF, 0},
    {2169, 0x260, 0x7FF, 11}, {2171, 0x260, 0x3FF, 22}, {2173, 0x214, 0x3F, 0},
    {2175, 0x20C, 0x1F, 24},  {2177, 0x228, 0x1F, 8},   {2179, 0x228, 0xF, 0},
    {2181, 0x224, 0xF, 16},   {2183, 0x224, 0xF, 8},    {2185, 0x224, 0xF, 0},
    {2187, 0x220, 0xF, 16},   {2189, 0x220, 0xF, 8},    {2191, 0x220, 0xF, 0},
    {2193, 0x254, 0x1F, 24},
};

// Drive strength and termination, behind the controller's extra-data port.
constexpr DCT_REGISTER_ROW kDctExtraRegisters[] = {
    {2019, 0x3041, 0x3F, 0},   {2020, 0x209041, 0x3F, 0}, {2021, 0x4041, 0x3F, 0},
    {2022, 0x102041, 0x3F, 0}, {2023, 0x10041, 0x7F, 0},  {2024, 0x18041, 0x7F, 0},
    {2025, 0x1B04D, 0xF, 0},
};
constexpr uint16_t kLastTerminationQuestion = 2022;

// Register codes and the ohms they stand for; an unknown code shows as 0.
struct IMPEDANCE {
  uint32_t code;
  const CHAR16* ohms;
};
constexpr IMPEDANCE kTerminations[] = {
    {0, u"    0"},  {1, u"  120"},  {3, u"   60"},  {7, u"   40"},
    {15, u"   30"}, {31, u"   24"}, {63, u"   20"},
};
constexpr IMPEDANCE kDriveStrengths[] = {
    {0, u"    0"},   {1, u"  480"},   {4, u"  240"},   {5, u"  160"},   {12, u"  120"},
    {13, u"   96"},  {15, u"   80"},  {21, u"   68"},  {48, u"   60"},  {49, u" 53.3"},
    {52, u"   48"},  {53, u" 43.6"},  {112, u"   40"}, {113, u" 36.9"}, {116, u" 34.3"},
    {117, u"   32"}, {124, u"   30"}, {125, u" 28.2"}, {127, u" 26.7"},
};
constexpr const CHAR16* kNoImpedance = u"    0";

constexpr uint64_t kMillivoltsPerVolt = 1000;

bool gChannelPresent[kChannels] = {true, false};

uint8_t Platform() {
  uint8_t type = kPlatformWithoutRegisters;
  QueryPlatformType(&type);
  return type;
}

bool Lists(std::span<const DCT_REGISTER_ROW> table, uint16_t question) {
  for (const DCT_REGISTER_ROW& row : table) {
    if (row.question == question) return true;
  }
  return false;
}

const TUNING_VOLTAGE_ENTRY* FindRail(uint16_t question) {
  for (const TUNING_VOLTAGE_ENTRY& entry : kTuningVoltageTable) {
    if (entry.flags == 0) break;
    if (entry.question == question) return &entry;
  }
  return nullptr;
}

uint32_t ReadConfig(uint32_t offset) { return MmioRead32(kPciExpressBase + offset); }
void WriteConfig(uint32_t offset, uint32_t value) { MmioWrite32(kPciExpressBase + offset, value); }

void SelectController(uint8_t controller) {
  uint32_t select = ReadConfig(kDctSelectRegister) & ~kDctSelectMask;
  if (controller == 1) select |= kDctSelectController1;
  WriteConfig(kDctSelectRegister, select);
}

uint32_t ReadChannelRegister(uint32_t address) {
  WriteConfig(kSmnIndex, address);
  return ReadConfig(kSmnData);
}

// The base of each channel's registers, channel A first.
void ChannelBases(uint8_t platform, uint32_t bases[kChannels]) {
  const bool swapped = platform == kPlatformSwappedChannels;
  bases[0] = swapped ? kChannelBase0 : kChannelBase1;
  bases[1] = swapped ? kChannelBase1 : kChannelBase0;
}

void FindPresentChannels(uint8_t platform) {
  switch (platform) {
    case kPlatformTwoControllers:
      for (uint8_t controller = 0; controller < kChannels; ++controller) {
        SelectController(controller);
        gChannelPresent[controller] =
            ReadConfig(kDctChannelPresence[0]) != 0 || ReadConfig(kDctChannelPresence[1]) != 0;
      }
      break;
    case kPlatformMemoryChannels:
    case kPlatformSwappedChannels: {
      uint32_t bases[kChannels];
      ChannelBases(platform, bases);
      for (uint8_t channel = 0; channel < kChannels; ++channel) {
        gChannelPresent[channel] = (ReadChannelRegister(bases[channel] + kChannelPresenceRegister) &
                                    kChannelPresenceMask) != 0;
      }
      break;
    }
    default:
      break;
  }
}

uint32_t RowShift(const DCT_REGISTER_ROW& row, uint8_t channel) {
  if (row.shift != kSpecialShift) return row.shift;
  if (channel == 0) return 0;
  if (row.question == kQuestionRoundTrip) return kRoundTripShiftB;
  return row.question == kQuestionWriteToRead ? kWriteToReadShiftB : 0;
}

const CHAR16* Impedance(uint16_t question, uint32_t code) {
  const std::span<const IMPEDANCE> table = question <= kLastTerminationQuestion
                                               ? std::span<const IMPEDANCE>(kTerminations)
                                               : std::span<const IMPEDANCE>(kDriveStrengths);
  for (const IMPEDANCE& entry : table) {
    if (entry.code == code) return entry.ohms;
  }
  return kNoImpedance;
}

std::optional<uint32_t> ReadChannelValue(uint8_t platform, uint16_t question, uint8_t channel) {
  if (!gChannelPresent[channel]) return std::nullopt;
  uint32_t bases[kChannels];
  ChannelBases(platform, bases);
  std::optional<uint32_t> value;
  for (const DCT_REGISTER_ROW& row : kChannelRegisters) {
    if (row.question != question) continue;
    value = (ReadChannelRegister(bases[channel] + row.reg) >> row.shift) & row.mask;
  }
  return value;
}

void WriteRailVoltage(uint16_t question, CHAR16* text) {
  uint64_t millivolts = 0;
  if (const TUNING_VOLTAGE_ENTRY* entry = FindRail(question)) {
    void* interface = nullptr;
    if (gBootServices->locate_protocol(&entry->rail, nullptr, &interface) == EFI_SUCCESS &&
        interface != nullptr) {
      auto* rail = static_cast<MEMORY_VOLTAGE_PROTOCOL*>(interface);
      if (rail->read(rail, &millivolts) != EFI_SUCCESS) millivolts = 0;
    }
  }
  SPrintWide(text, kBoardTextCharacters, u"%d.%03dV", millivolts / kMillivoltsPerVolt,
             millivolts % kMillivoltsPerVolt);
}

}  // namespace

bool HasLiveTuningValue(uint16_t question, uint8_t* flag) {
  const uint8_t platform = Platform();
  FindPresentChannels(platform);
  bool is_register = false;
  switch (platform) {
    case kPlatformTwoControllers:
      is_register = Lists(kDctRegisters, question) || Lists(kDctExtraRegisters, question);
      break;
    case kPlatformMemoryChannels:
    case kPlatformSwappedChannels:
      is_register = Lists(kChannelRegisters, question);
      break;
    default:
      break;
  }
  uint8_t kind = kTuningRegisterFlag;
  if (!is_register) {
    if (FindRail(question) == nullptr) return false;
    kind = kTuningRailVoltage;
  }
  if (flag != nullptr) *flag = kind;
  return true;
}

uint32_t GetLiveRegisterText(uint16_t question, uint8_t channel, bool* found) {
  uint32_t value = 0;
  if (found != nullptr) *found = false;
  if (channel >= kChannels) return value;
  for (const DCT_REGISTER_ROW& row : kDctRegisters) {
    if (row.question != question) continue;
    if (found != nullptr) *found = true;
    if (!gChannelPresent[channel]) continue;
    SelectController(channel);
    value = (ReadConfig(row.reg) >> RowShift(row, channel)) & row.mask;
    if (question == kQuestionCountedFromZero) ++value;
  }
  return value;
}

std::optional<uint32_t> GetDctExtraRegisterText(uint16_t question, uint8_t channel, CHAR16* text) {
  if (channel >= kChannels || !gChannelPresent[channel]) return std::nullopt;
  std::optional<uint32_t> value;
  for (const DCT_REGISTER_ROW& row : kDctExtraRegisters) {
    if (row.question != question) continue;
    SelectController(channel);
    WriteConfig(kDctExtraIndex, row.reg);
    UINTN polls = 0;
    while ((ReadConfig(kDctExtraIndex) & kDctExtraReady) == 0 && polls < kDctExtraPolls) {
      gBootServices->stall(kDctExtraPollMicroseconds);
      ++polls;
    }
    if ((ReadConfig(kDctExtraIndex) & kDctExtraReady) == 0) return std::nullopt;
    value = (ReadConfig(kDctExtraData) >> row.shift) & row.mask;
    if (text != nullptr) SPrintWide(text, kBoardTextCharacters, u"%s", Impedance(question, *value));
  }
  return value;
}

EFI_STATUS GetTuningValueText(uint16_t question, uint8_t kind, CHAR16** text) {
  if (text == nullptr) return EFI_INVALID_PARAMETER;
  FreePoolBuffer(*text);
  *text = static_cast<CHAR16*>(AllocZeroedBuffer(kBoardTextCharacters * sizeof(CHAR16)));
  if (*text == nullptr) return EFI_OUT_OF_RESOURCES;
  switch (kind) {
    case kTuningChannelA:
    case kTuningChannelB: {
      const uint8_t platform = Platform();
      if (platform == kPlatformTwoControllers) {
        bool found = false;
        const uint32_t value = GetLiveRegisterText(question, kind, &found);
        if (found) {
          if (gChannelPresent[kind]) SPrintWide(*text, kBoardTextCharacters, u"%5d", value);
        } else {
          // The impedance text, when the controller answered, is the whole value.
          GetDctExtraRegisterText(question, kind, *text);
        }
      } else if (platform == kPlatformMemoryChannels || platform == kPlatformSwappedChannels) {
        if (const auto value = ReadChannelValue(platform, question, kind)) {
          SPrintWide(*text, kBoardTextCharacters, u"%5d", *value);
        }
      }
      break;
    }
    case kTuningBlankNumber:
      SPrintWide(*text, kBoardTextCharacters, u"%3d", 0);
      break;
    case kTuningRailVoltage:
      WriteRailVoltage(question, *text);
      break;
    default:
      break;
  }
  return EFI_SUCCESS;
}
