// What the engine needs of the board maker's build settings. The values live in one file under
// driver/, so that a board maker changes them in one place, and the driver installs them at
// entry.
#pragma once

#include <cstdint>

#include "uefi/base.h"

struct BUILD_SETTINGS {
  // The multiplier of the password encoding. Its high byte is never 0, so that every character
  // position changes both bytes of a character. Changing it makes stored passwords unreadable.
  uint16_t password_multiplier;
  // The firmware version shown on the version line: major, minor and build.
  uint16_t version_major;
  uint16_t version_minor;
  uint16_t version_build;
  // The build year as four decimal digits.
  const char* build_year;
  // The board model, as the update index names it.
  const char* board_model;
};

// The driver's settings; written only by the driver's entry, and never null. Until then every
// number is 0 and every text empty.
extern const BUILD_SETTINGS* gBuildSettings;
