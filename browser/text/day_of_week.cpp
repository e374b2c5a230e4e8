#include "browser/text/day_of_week.h"

namespace {
constexpr int kMonthsInYear = 12;
constexpr int kDaysInWeek = 7;
}  // namespace

UINTN GetDayOfWeek(const EFI_TIME& date) {
  // January and February count as the eleventh and twelfth months of the year before.
  const bool early = date.month <= 2;
  const int m = early ? date.month + kMonthsInYear - 2 : date.month - 2;
  const int y = early ? date.year - 1 : date.year;
  const int c = y / 100;
  const int k = y % 100;
  const int day = (date.day + (13 * m - 1) / 5 + k + k / 4 + c / 4 + 5 * c) % kDaysInWeek;
  return static_cast<UINTN>(day < 0 ? day + kDaysInWeek : day);
}
