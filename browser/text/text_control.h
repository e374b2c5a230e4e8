// The text statement of a text-mode page: its prompt and its second text side by side in grey,
// re-read at every draw; it never takes the focus.
#pragma once

#include "browser/text/page_control.h"

struct TEXT_CONTROL {
  CONTROL_BASE control;
  CHAR16* prompt;  // owned copy
  uint8_t value_offset;
  CHAR16* text_two;  // owned copy
  uint8_t refresh_countdown;
};

struct TEXT_CONTROL_METHODS {
  CONTROL_METHODS control;
  // Replaces both texts by copies of the given ones (either may be null).
  EFI_STATUS (*set_texts)(OBJECT_BASE* object, const CHAR16* prompt, const CHAR16* text_two);
};

extern const TEXT_CONTROL_METHODS gTextControlMethods;

EFI_STATUS TextControlCreate(OBJECT_BASE** object);
