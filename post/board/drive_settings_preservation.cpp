// Before setup resets the machine, drives whose security is enabled but not locked stop
// preserving their software settings across the reset, so that the drive comes back locked.
#include <cstring>

#include "browser/lib/firmware_services.h"
#include "browser/lib/pool.h"
#include "post/board/board_hooks.h"
#include "uefi/board_protocols.h"

namespace {

// IDENTIFY DEVICE words and bits.
constexpr size_t kSataCapabilitiesWord = 76;
constexpr size_t kSataFeaturesWord = 78;
constexpr size_t kSecurityStatusWord = 128;
constexpr uint16_t kWordNotReported = 0xFFFF;
constexpr uint16_t kSettingsPreservationSupported = 1u << 6;
constexpr uint16_t kSecurityEnabled = 1u << 1;
constexpr uint16_t kSecurityLocked = 1u << 2;
// SET FEATURES: disable a SATA feature, the feature being software settings preservation.
constexpr uint8_t kDisableSataFeature = 0x90;
constexpr uint16_t kSoftwareSettingsPreservation = 6;
constexpr uint8_t kSetFeaturesCommand = 0xEF;
// A drive list that never comes back to its head is not walked further than this.
constexpr UINTN kMaxDrives = 64;

uint16_t IdentifyWord(const STORAGE_DRIVE_RECORD& drive, size_t word) {
  uint16_t value = 0;
  std::memcpy(&value, reinterpret_cast<const uint8_t*>(&drive) + kStorageIdentifyOffset + 2 * word,
              sizeof(value));
  return value;
}

bool KeepsSettingsWhileUnlocked(const STORAGE_DRIVE_RECORD& drive) {
  const uint16_t security = IdentifyWord(drive, kSecurityStatusWord);
  return IdentifyWord(drive, kSataCapabilitiesWord) != kWordNotReported &&
         (IdentifyWord(drive, kSataFeaturesWord) & kSettingsPreservationSupported) != 0 &&
         (security & kSecurityEnabled) != 0 && (security & kSecurityLocked) == 0;
}

void StopPreservingSettings(STORAGE_COMMAND_PROTOCOL* storage) {
  STORAGE_LIST_LINK* head = &storage->drives;
  STORAGE_LIST_LINK* link = head->forward;
  for (UINTN n = 0; link != nullptr && link != head && n < kMaxDrives; ++n, link = link->forward) {
    auto* drive = reinterpret_cast<STORAGE_DRIVE_RECORD*>(reinterpret_cast<uint8_t*>(link) -
                                                          kStorageDriveLinkOffset);
    if (!KeepsSettingsWhileUnlocked(*drive) || storage->send_command == nullptr) continue;
    uint8_t command[kAtaCommandBlockSize] = {};
    command[kAtaFeatureOffset] = kDisableSataFeature;
    std::memcpy(&command[kAtaCountOffset], &kSoftwareSettingsPreservation,
                sizeof(kSoftwareSettingsPreservation));
    command[kAtaCommandOffset] = kSetFeaturesCommand;
    storage->send_command(drive, command);
  }
}

}  // namespace

void DisableDriveSettingsPreservation() {
  UINTN count = 0;
  EFI_HANDLE* handles = nullptr;
  if (EFI_ERROR(gBootServices->locate_handle_buffer(ByProtocol, &kStorageCommandProtocolGuid,
                                                    nullptr, &count, &handles))) {
    return;
  }
  const PoolPtr<EFI_HANDLE> owned(handles);
  for (UINTN i = 0; i < count; ++i) {
    void* interface = nullptr;
    if (EFI_ERROR(
            gBootServices->handle_protocol(handles[i], &kStorageCommandProtocolGuid, &interface))) {
      continue;
    }
    StopPreservingSettings(static_cast<STORAGE_COMMAND_PROTOCOL*>(interface));
  }
}
