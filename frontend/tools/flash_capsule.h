// The firmware-image layer under the flash utility and the online update: a capsule in memory
// (read from a volume, downloaded, or left by the platform in a capsule hand-off block) is first
// judged by the platform's own resident flash service, which checks its signature and the board
// model; only then is the capsule's own flash driver started in the resident service's place, to
// verify and write the image. Every refusal and failure puts the resident service back.
#pragma once

#include <cstdint>

#include "platform/byte_reader.h"
#include "uefi/base.h"
#include "uefi/platform_flash.h"

// What the flash window does while the image is written. Each call only draws: none of them may
// take input, since an Exit clicked in mid-write could reset a half-written flash.
struct FLASH_DISPLAY {
  void (*show_processing)();
  // `value` counts up from 0 to the service's start value.
  void (*draw_progress)(uint32_t value);
  // The closing notice of a successful update; it ends by the reset timer or by a click.
  void (*show_reset_notice)();
  // "Update failed!": a capsule left in memory could not be flashed.
  void (*show_update_failed)();
};

// The model, version and date as a flash service's information block gives them, bounded.
struct FLASH_IMAGE_INFO {
  char model[32];
  char version_major[8];
  char version_minor[8];
  char date[16];
};

// The capsule the platform left in memory for a flash-update boot; false when there is none.
bool FindCapsuleHob(ByteSpan* capsule);
// The boot mode of the hand-off list's first record; 0 when there is no list.
uint32_t ReadBootMode();

// True when `capsule` holds at least the firmware capsule header and the size that it states.
bool IsWholeCapsule(ByteSpan capsule);

// Has the platform's resident service judge the whole capsule, then starts the capsule's flash
// driver in its place. EFI_NOT_FOUND when the capsule holds no flash driver ("not a UEFI BIOS"),
// EFI_SECURITY_VIOLATION when the platform refuses it or has no resident service ("not a proper
// BIOS"), else LoadImage's or StartImage's status. On any failure the resident service stays.
EFI_STATUS LoadFlashDriverFromCapsule(ByteSpan capsule);
// Puts the platform's resident service back in place of a capsule's driver and unloads that
// driver; to be called after every refusal, failed write or No. Nothing when none was swapped.
void RestorePlatformFlashService();

// The flash service now installed; null when there is none.
PLATFORM_FLASH_PROTOCOL* LocatePlatformFlash();
// `status` when `flash` accepts the capsule, EFI_UNSUPPORTED otherwise (also for a cut-off one).
EFI_STATUS VerifyFlashImage(ByteSpan capsule, EFI_STATUS status, PLATFORM_FLASH_PROTOCOL* flash);
FLASH_IMAGE_INFO ReadFlashImageInfo(const PLATFORM_FLASH_PROTOCOL* flash);

// Writes the capsule through the installed flash service. On failure the service's error text
// goes into `error_text` (at most `capacity` characters with the terminator) and EFI_UNSUPPORTED
// or the lookup's status is returned.
EFI_STATUS FlashFirmwareImage(ByteSpan capsule, const FLASH_DISPLAY& display, CHAR16* error_text,
                              size_t capacity);
// The flash-update boot's path: a capsule the platform left in memory is flashed without a
// question and the machine resets. Any failure shows "Update failed!", puts the resident service
// back and returns. Nothing happens in any other boot mode.
void FlashUpdateFromMemory(const FLASH_DISPLAY& display);
// The end of every successful update: locks the console, shows the notice and resets cold, by a
// 5-second timer or at once when the notice ends first.
void ResetAfterFlash(const FLASH_DISPLAY& display);
