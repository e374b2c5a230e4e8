// The string question of a text-mode page: its prompt in the prompt column and its text in the
// value column; Enter edits the text in a popup, and a text within the question's length limits
// is handed to the frame.
#pragma once

#include "browser/text/page_control.h"

struct STRING_CONTROL {
  CONTROL_BASE control;
  uint8_t selected_foreground;
  uint8_t selected_background;
  uint8_t prompt_focused_foreground;
  uint8_t prompt_foreground;
  CHAR16* value;  // owned: the text as last read
  uint8_t refresh_countdown;
};

extern const CONTROL_METHODS gStringControlMethods;

EFI_STATUS StringCreate(OBJECT_BASE** object);
