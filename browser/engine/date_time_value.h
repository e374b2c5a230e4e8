// The value of a date or time question: in the real-time clock, the wake-up time or the
// question's variable, as its flags say.
#pragma once

#include "browser/engine/setup_data_records.h"

// The date or time into *time (only its date or time fields for variable storage).
// EFI_UNSUPPORTED for the reserved storage kind; a control without a question uses the clock.
EFI_STATUS GetDateTimeValue(const CONTROL_RECORD* control, EFI_TIME* time);

// Writes the date or time. For variable storage a field out of range keeps the stored value
// when that is valid, else takes the field's first valid value; the year is written as given.
EFI_STATUS SetDateTimeValue(const CONTROL_RECORD* control, const EFI_TIME& time);
