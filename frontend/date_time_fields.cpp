#include "frontend/date_time_fields.h"

#include "frontend/item_tree.h"

EFI_TIME gDateTimeDialogTime = {};

namespace {

constexpr uint8_t kDaysInMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr uint8_t kFebruary = 2;
constexpr uint8_t kLastMonth = 12;
constexpr uint8_t kLastHour = 23;
constexpr uint8_t kMinutesInHour = 60;
constexpr uint16_t kFieldFirstYear = 1970;
constexpr uint16_t kFieldLastYear = 2999;

bool IsLeapYear(uint16_t year) { return year % 4 == 0 && (year % 400 == 0 || year % 100 != 0); }

enum DateTimeField : uint32_t {
  kYear = kCodeDateYear,
  kMonth,
  kDay,
  kHour,
  kMinute,
  kSecond,
};

}  // namespace

uint8_t DaysInMonth(uint16_t year, uint8_t month) {
  if (month < 1 || month > kLastMonth) return kDaysInMonth[0];
  if (month == kFebruary && IsLeapYear(year)) return kDaysInMonth[1] + 1;
  return kDaysInMonth[month - 1];
}

void StoreDateTimeField(EFI_TIME* time, uint32_t item_code, uint16_t value) {
  switch (item_code) {
    case kYear:
      time->year = value > kDialogLastYear    ? kDialogLastYear
                   : value < kDialogFirstYear ? kDialogFirstYear
                                              : value;
      break;
    case kMonth:
      time->month = value > kLastMonth ? kLastMonth : value == 0 ? 1 : static_cast<uint8_t>(value);
      break;
    case kDay: {
      const uint8_t length = DaysInMonth(time->year, time->month);
      time->day = value > length ? length : value == 0 ? 1 : static_cast<uint8_t>(value);
      return;
    }
    case kHour:
      time->hour = value > kLastHour ? 0 : static_cast<uint8_t>(value);
      return;
    case kMinute:
      time->minute = value >= kMinutesInHour ? 0 : static_cast<uint8_t>(value);
      return;
    case kSecond:
      time->second = value >= kMinutesInHour ? 0 : static_cast<uint8_t>(value);
      return;
    default:
      return;
  }
  // A new year or month keeps the day inside the month: 29 February of a leap year becomes the
  // 28th in a common one, the 31st the last day of a shorter month.
  const uint8_t length = DaysInMonth(time->year, time->month);
  if (time->day > length) time->day = length;
}

uint16_t DateTimeFieldValue(const EFI_TIME& time, uint32_t item_code) {
  switch (item_code) {
    case kYear:
      return time.year;
    case kMonth:
      return time.month;
    case kDay:
      return time.day;
    case kHour:
      return time.hour;
    case kMinute:
      return time.minute;
    case kSecond:
      return time.second;
    default:
      return 0;
  }
}

bool DateTimeFieldRange(const EFI_TIME& time, uint32_t item_code, int64_t* minimum,
                        int64_t* maximum) {
  switch (item_code) {
    case kYear:
      *minimum = kFieldFirstYear;
      *maximum = kFieldLastYear;
      return true;
    case kMonth:
      *minimum = 1;
      *maximum = kLastMonth;
      return true;
    case kDay:
      *minimum = 1;
      *maximum = DaysInMonth(time.year, time.month);
      return true;
    case kHour:
      *minimum = 0;
      *maximum = kLastHour;
      return true;
    case kMinute:
    case kSecond:
      *minimum = 0;
      *maximum = kMinutesInHour - 1;
      return true;
    default:
      return false;
  }
}
