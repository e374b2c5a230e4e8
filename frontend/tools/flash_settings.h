// The board maker's settings of the flash tools, defined with the driver's other build settings:
// the running firmware's version and date as the flash window shows them, and the pass phrase
// with which console input is locked while the flash is written.
#pragma once

#include "uefi/base.h"

struct FLASH_SETTINGS {
  // The two version parts, shown joined ("38" "03" reads 3803), and the build date.
  const char* version_major;
  const char* version_minor;
  const char* date;
  // Agreed with the console-control driver; 11 characters.
  const CHAR16* console_lock_phrase;
};

extern const FLASH_SETTINGS gFlashSettings;
