// The rules that the date and time editors and the dialog share: the editors' wrapping steps and
// the limits a typed date or time is brought into.
#include <gtest/gtest.h>

#include "frontend/date_time_rules.h"

namespace {

// Each row steps a day once, up or down, and a step past either end of the month lands on the
// other end. The month's length depends on the year: 29 February 2000 exists, so 28 steps up to
// it, while in 2100 the same step goes to 1.
TEST(DateTimeRules, DayStepsWrapAtTheMonthsLengthInItsYear) {
  struct CASE {
    int32_t day, month, year;
    bool up;
    int32_t expected;
  } cases[] = {
      {28, 2, 2000, true, 29}, {1, 2, 2000, false, 29},  // 2000 is a leap year
      {28, 2, 2100, true, 1},  {1, 2, 2100, false, 28},  // 2100 is not
      {31, 1, 2024, true, 1},  {30, 4, 2024, true, 1},  {29, 2, 2024, true, 1},
  };
  for (const CASE& c : cases) {
    EXPECT_EQ(StepDay(c.day, c.month, c.year, c.up), c.expected)
        << c.day << "/" << c.month << "/" << c.year;
  }
}

// Both bounds belong to the range, so a step wraps only from the bound itself: 12 in 1..12 goes to
// 1, and 0 in 0..23 goes down to 23.
TEST(DateTimeRules, EditorFieldsWrapAtTheirEnds) {
  EXPECT_EQ(StepWrapped(2100, kEditorFirstYear, kEditorLastYear, true), 1990);
  EXPECT_EQ(StepWrapped(1990, kEditorFirstYear, kEditorLastYear, false), 2100);
  EXPECT_EQ(StepWrapped(0, 0, 23, false), 23);
  EXPECT_EQ(StepWrapped(59, 0, 59, true), 0);
  EXPECT_EQ(StepWrapped(12, 1, 12, true), 1);
}

TEST(DateTimeRules, MonthOutsideTheYearDoesNotIndexPastTheTable) {
  EXPECT_EQ(MonthLength(2024, 0), 31);
  EXPECT_EQ(MonthLength(2024, 13), 31);
}

// Fields without an argument stay zero, so a row about the date has midnight on both sides and
// says nothing about the time.
EFI_TIME Typed(uint16_t year, uint8_t month, uint8_t day, uint8_t hour = 0, uint8_t minute = 0,
               uint8_t second = 0) {
  EFI_TIME time = {};
  time.year = year;
  time.month = month;
  time.day = day;
  time.hour = hour;
  time.minute = minute;
  time.second = second;
  return time;
}

// Date fields go to the nearest limit (2150 to 2097, month 13 to 12), but an hour, minute or
// second past its end becomes 0, not 23 or 59. The stored years, 1998 to 2097, are narrower than
// the 1990 to 2100 through which the editor steps.
TEST(DateTimeRules, TypedValuesAreBroughtIntoTheStoredLimits) {
  struct CASE {
    EFI_TIME typed;
    EFI_TIME stored;
  } cases[] = {
      {Typed(2150, 5, 5), Typed(2097, 5, 5)},
      {Typed(1980, 5, 5), Typed(1998, 5, 5)},
      {Typed(2024, 13, 5), Typed(2024, 12, 5)},
      {Typed(2024, 0, 5), Typed(2024, 1, 5)},
      {Typed(2024, 4, 31), Typed(2024, 4, 30)},
      {Typed(2024, 4, 0), Typed(2024, 4, 1)},
      // A year change leaves no 29 February in a common year.
      {Typed(2023, 2, 29), Typed(2023, 2, 28)},
      {Typed(2024, 2, 29), Typed(2024, 2, 29)},
      {Typed(2024, 5, 5, 24, 60, 60), Typed(2024, 5, 5, 0, 0, 0)},
      {Typed(2024, 5, 5, 23, 59, 59), Typed(2024, 5, 5, 23, 59, 59)},
  };
  // The reference is not const because LimitTypedTime changes the row's own record.
  for (CASE& c : cases) {
    LimitTypedTime(&c.typed);
    EXPECT_EQ(c.typed.year, c.stored.year);
    EXPECT_EQ(c.typed.month, c.stored.month);
    EXPECT_EQ(c.typed.day, c.stored.day);
    EXPECT_EQ(c.typed.hour, c.stored.hour);
    EXPECT_EQ(c.typed.minute, c.stored.minute);
    EXPECT_EQ(c.typed.second, c.stored.second);
  }
}

}  // namespace
