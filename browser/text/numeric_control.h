// The numeric question of a text-mode page: an edit field that shows the value in its display
// base, takes digits (and a sign) of that base, steps with Plus and Minus, and refuses a value
// outside the question's range with a message.
#pragma once

#include "browser/text/edit_field_control.h"

enum NUMERIC_DISPLAY_KIND : uint8_t {
  kNumericUnsignedDecimal = 10,
  kNumericHexadecimal = 16,
  kNumericSignedDecimal = 32,
};

struct NUMERIC_CONTROL {
  EDIT_FIELD_CONTROL field;
  uint8_t display_kind;  // NUMERIC_DISPLAY_KIND
  uint64_t minimum;
  uint64_t maximum;
  uint64_t value;
  uint64_t step;
  uint8_t refresh_countdown;
};

extern CONTROL_METHODS gNumericControlMethods;

EFI_STATUS NumericCreate(OBJECT_BASE** object);
