// The flash utility's image steps as the online update runs them on a downloaded capsule: load
// the capsule's own flash driver, have the board's flash service verify the image, show what it
// is, write it and reset. The driver's entry fills the table with the flash utility's functions;
// a step left empty fails, so an update is never written past a missing check.
#pragma once

#include "uefi/base.h"

// What the flash service's information block says of a verified image.
struct FLASH_IMAGE_INFO {
  const char* model;
  const char* version_major;
  const char* version_minor;
  const char* date;
};

struct ONLINE_FLASH_STEPS {
  // Loads and starts the capsule's flash driver in place of the platform's.
  EFI_STATUS (*load_flash_driver)(const void* image, UINTN size);
  // Finds the flash service afresh and has it verify the image: EFI_SUCCESS and the block's
  // texts when it accepts the image.
  EFI_STATUS (*verify_image)(const void* image, FLASH_IMAGE_INFO* info);
  // Fills the flash window's labels of the chosen image.
  void (*show_firmware_info)();
  // Writes the image; on failure fills `error_text` (at most 256 characters) and fails.
  EFI_STATUS (*flash_image)(const void* image, CHAR16* error_text);
  // The end of every successful update: does not return.
  void (*reset_after_flash)();
};

extern ONLINE_FLASH_STEPS gOnlineFlashSteps;
