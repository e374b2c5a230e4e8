// The rules for dates and times that the date and time controls, the date and time dialog and the
// item events share: month lengths and leap years, the editors' wrapping steps, and the limits
// that a typed value is brought into.
#pragma once

#include <cstdint>

#include "uefi/base.h"

// The editors' years wrap inside this range.
inline constexpr int32_t kEditorFirstYear = 1990;
inline constexpr int32_t kEditorLastYear = 2100;
// A typed year is brought into this range.
inline constexpr uint16_t kStoredFirstYear = 1998;
inline constexpr uint16_t kStoredLastYear = 2097;
// The dialog's fields accept these years.
inline constexpr int32_t kDialogFieldFirstYear = 1970;
inline constexpr int32_t kDialogFieldLastYear = 2999;

inline constexpr int32_t kMonthsPerYear = 12;
inline constexpr int32_t kHoursPerDay = 24;
inline constexpr int32_t kMinutesPerHour = 60;
inline constexpr int32_t kSecondsPerMinute = 60;

bool IsLeapYear(int32_t year);
// The days of the month in that year; 31 for a month outside 1 to 12, so that a caller never
// indexes past the table.
int32_t MonthLength(int32_t year, int32_t month);

// One step of an editor field, wrapping at its ends. `up` is the direction.
int32_t StepDay(int32_t day, int32_t month, int32_t year, bool up);
int32_t StepWrapped(int32_t value, int32_t first, int32_t last, bool up);

// Brings a typed date or time into the stored limits: the year into 1998 to 2097, the month into
// 1 to 12, the day into 1 to the month's length (also after a month or year change), and an
// hour, minute or second past its range to 0.
void LimitTypedTime(EFI_TIME* time);
