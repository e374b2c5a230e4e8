#include "frontend/date_time_rules.h"

namespace {

constexpr int32_t kMonthLengths[kMonthsPerYear] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr int32_t kFebruary = 2;
constexpr int32_t kLongestMonth = 31;

}  // namespace

bool IsLeapYear(int32_t year) { return year % 4 == 0 && (year % 400 == 0 || year % 100 != 0); }

int32_t MonthLength(int32_t year, int32_t month) {
  if (month < 1 || month > kMonthsPerYear) return kLongestMonth;
  if (month == kFebruary && IsLeapYear(year)) return kMonthLengths[month - 1] + 1;
  return kMonthLengths[month - 1];
}

int32_t StepWrapped(int32_t value, int32_t first, int32_t last, bool up) {
  if (up) return value >= last ? first : value + 1;
  return value <= first ? last : value - 1;
}

int32_t StepDay(int32_t day, int32_t month, int32_t year, bool up) {
  return StepWrapped(day, 1, MonthLength(year, month), up);
}

void LimitTypedTime(EFI_TIME* time) {
  if (time->year < kStoredFirstYear) time->year = kStoredFirstYear;
  if (time->year > kStoredLastYear) time->year = kStoredLastYear;
  if (time->month == 0) time->month = 1;
  if (time->month > kMonthsPerYear) time->month = kMonthsPerYear;
  const auto days = static_cast<uint8_t>(MonthLength(time->year, time->month));
  if (time->day == 0) time->day = 1;
  // A month or year change leaves no 31 April and no 29 February of a common year.
  if (time->day > days) time->day = days;
  if (time->hour >= kHoursPerDay) time->hour = 0;
  if (time->minute >= kMinutesPerHour) time->minute = 0;
  if (time->second >= kSecondsPerMinute) time->second = 0;
}
