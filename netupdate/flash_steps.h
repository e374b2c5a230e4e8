// The flash layer's steps as the online update runs them on a downloaded capsule: the resident
// service's verdict before a byte reaches a drive, the capsule's own flash driver, its verdict
// and the image's facts, the write and the reset. The table starts with the flash layer's own
// functions; a test puts its own in their place.
#pragma once

#include <cstddef>

#include "frontend/tools/flash_capsule.h"
#include "platform/byte_reader.h"
#include "uefi/base.h"

struct ONLINE_FLASH_STEPS {
  // The installed service's verdict on the capsule and, when it accepts it, the image's facts.
  EFI_STATUS (*verify_image)(ByteSpan capsule, FLASH_IMAGE_INFO* info);
  // The resident service judges the capsule, then its flash driver takes the resident's place.
  EFI_STATUS (*load_flash_driver)(ByteSpan capsule);
  // Puts the resident service back after a refusal, a No or a failed write.
  void (*restore_flash_service)();
  // Fills the flash window's labels of the chosen image; may be null.
  void (*show_firmware_info)();
  // Writes the image; on failure fills `error_text` (`capacity` characters) and fails.
  EFI_STATUS (*flash_image)(ByteSpan capsule, CHAR16* error_text, size_t capacity);
  // The end of every successful update: does not return on a real machine.
  void (*reset_after_flash)();
};

extern ONLINE_FLASH_STEPS gOnlineFlashSteps;
