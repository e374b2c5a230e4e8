// The board's tuning profile: the file that the setup utility's profile tool saves to and loads
// from a USB drive. It holds the tuning block of "Setup" (clocks, ratios, rail voltages, memory
// timings) and the memory-tuning variable, as the engine's cache has them, behind a header with
// the board's name and a CRC-32 of the contents; ProfileCallback is what a driver of the board
// hands to the profile tool.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/byte_reader.h"
#include "uefi/setup_service.h"
#include "uefi/system_table.h"

inline constexpr uint32_t kTuningProfileSignature = 0x50545946;  // "FYTP"
inline constexpr uint16_t kTuningProfileVersion = 1;
inline constexpr size_t kTuningProfileBoardCharacters = 24;
inline constexpr char kTuningProfileBoard[] = "Foyer reference board";

// The tuning block of "Setup": from the base clock to the last memory timing.
inline constexpr uint32_t kTuningBlockOffset = 20;
inline constexpr uint32_t kTuningBlockEnd = 179;
inline constexpr uint32_t kTuningBlockSize = kTuningBlockEnd - kTuningBlockOffset;
// "VARSTORE_OCMR_SETTINGS_NAME" is kept whole.
inline constexpr uint32_t kMemoryTuningSize = 14;

struct TUNING_PROFILE_HEADER {
  uint32_t signature;
  uint16_t version;
  uint16_t header_size;
  char board[kTuningProfileBoardCharacters];
  uint32_t setup_offset;  // where the block goes in "Setup"
  uint32_t setup_size;
  uint32_t memory_tuning_size;
  uint32_t crc32;  // of everything after the header
};
static_assert(sizeof(TUNING_PROFILE_HEADER) == 48);
static_assert(offsetof(TUNING_PROFILE_HEADER, board) == 8);
static_assert(offsetof(TUNING_PROFILE_HEADER, setup_offset) == 32);
static_assert(offsetof(TUNING_PROFILE_HEADER, crc32) == 44);

// The boot services the callback works with; the driver that hands out the callback sets them at
// its entry.
void UseTuningProfileServices(EFI_BOOT_SERVICES* boot_services);

// The profile tool's callback (kProfileMake or kProfileApply). A profile for another board or
// version is refused with EFI_INCOMPATIBLE_VERSION, a damaged one with EFI_CRC_ERROR; neither
// changes a setting.
EFI_STATUS EFIAPI ProfileCallback(uint64_t mode, uint64_t* size, void** buffer);

// The same over given services, for callers that hold them.
EFI_STATUS MakeTuningProfile(EFI_BOOT_SERVICES* boot, const SETUP_SERVICE_PROTOCOL& service,
                             uint64_t* size, void** buffer);
EFI_STATUS ApplyTuningProfile(EFI_BOOT_SERVICES* boot, const SETUP_SERVICE_PROTOCOL& service,
                              ByteSpan profile);
