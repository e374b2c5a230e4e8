#include "reference-board/forms/tuning_profile.h"

#include <cstddef>
#include <cstring>

namespace {

constexpr uint32_t kProfileSignature = 0x50544252;  // "RBTP"
constexpr uint16_t kProfileVersion = 1;
// The tuning settings are one run of "Setup": from the base clock to the last memory timing.
constexpr size_t kTuningStart = offsetof(BOARD_SETUP, bclk_mhz);
constexpr size_t kTuningEnd = offsetof(BOARD_SETUP, four_activate_window) + 1;
constexpr size_t kTuningBytes = kTuningEnd - kTuningStart;

#pragma pack(push, 1)
struct TUNING_PROFILE_HEADER {
  uint32_t signature;
  uint16_t version;
  uint16_t size;      // of the settings that follow
  uint32_t checksum;  // the settings' bytes summed
};
#pragma pack(pop)
static_assert(sizeof(TUNING_PROFILE_HEADER) == 12);

uint32_t Checksum(std::span<const uint8_t> bytes) {
  uint32_t sum = 0;
  for (uint8_t byte : bytes) sum = sum * 31 + byte;
  return sum;
}

}  // namespace

std::vector<uint8_t> MakeTuningProfile(const BOARD_SETUP& setup) {
  const auto* settings = reinterpret_cast<const uint8_t*>(&setup) + kTuningStart;
  TUNING_PROFILE_HEADER header = {};
  header.signature = kProfileSignature;
  header.version = kProfileVersion;
  header.size = kTuningBytes;
  header.checksum = Checksum({settings, kTuningBytes});
  std::vector<uint8_t> profile(sizeof(header) + kTuningBytes);
  std::memcpy(profile.data(), &header, sizeof(header));
  std::memcpy(profile.data() + sizeof(header), settings, kTuningBytes);
  return profile;
}

bool ApplyTuningProfile(std::span<const uint8_t> profile, BOARD_SETUP* setup) {
  TUNING_PROFILE_HEADER header = {};
  if (profile.size() != sizeof(header) + kTuningBytes) return false;
  std::memcpy(&header, profile.data(), sizeof(header));
  const std::span<const uint8_t> settings = profile.subspan(sizeof(header));
  if (header.signature != kProfileSignature || header.version != kProfileVersion ||
      header.size != kTuningBytes || header.checksum != Checksum(settings)) {
    return false;
  }
  std::memcpy(reinterpret_cast<uint8_t*>(setup) + kTuningStart, settings.data(), kTuningBytes);
  return true;
}
