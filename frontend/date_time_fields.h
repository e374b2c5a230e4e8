// The fields of the date and time dialog as the person edits them: each new value is stored in
// the dialog's time record and kept inside its range, the day inside its month.
#pragma once

#include <cstdint>

#include "uefi/base.h"

// The years the dialog stores; values outside are pulled to the nearest end.
inline constexpr uint16_t kDialogFirstYear = 1998;
inline constexpr uint16_t kDialogLastYear = 2097;

// The time record the dialog edits.
extern EFI_TIME gDateTimeDialogTime;

// The number of days of `month` (1 to 12) in `year`.
uint8_t DaysInMonth(uint16_t year, uint8_t month);
// Stores `value` into the field that the item code (year to second) names, clamped.
void StoreDateTimeField(EFI_TIME* time, uint32_t item_code, uint16_t value);
// What the box of that item code shows: the record's field; 0 for another code.
uint16_t DateTimeFieldValue(const EFI_TIME& time, uint32_t item_code);
// The numbers the box of that item code accepts: years 1970 to 2999, the day up to the length
// of the record's month. False for another code.
bool DateTimeFieldRange(const EFI_TIME& time, uint32_t item_code, int64_t* minimum,
                        int64_t* maximum);
