// The reset button of a text-mode page: Enter loads the page's defaults of the button's store.
#pragma once

#include "browser/text/page_control.h"

struct RESET_BUTTON_CONTROL {
  CONTROL_BASE control;
  uint8_t selected_foreground;
  uint8_t selected_background;
};

extern const CONTROL_METHODS gResetButtonControlMethods;

EFI_STATUS ResetButtonCreate(OBJECT_BASE** object);
