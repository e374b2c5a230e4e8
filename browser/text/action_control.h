// The action question of a text-mode page: Enter sends its configuration string and tells its
// driver; a refreshing action asks its driver again when its time comes.
#pragma once

#include "browser/text/page_control.h"

struct ACTION_CONTROL {
  CONTROL_BASE control;
  uint8_t selected_foreground;
  uint8_t selected_background;
  uint8_t refresh_countdown;
};

extern const CONTROL_METHODS gActionControlMethods;

EFI_STATUS ActionCreate(OBJECT_BASE** object);
