#include "browser/string_tokens.h"
#include "browser/text/date_time_control.h"

#include "browser/engine/hii_string.h"
#include "browser/text/day_of_week.h"
#include "browser/text/screen_buffer.h"
#include "browser/text/text_measure.h"
#include "browser/text/text_print.h"

namespace {

constexpr uint16_t kMaxYear = 9999;
constexpr uint8_t kLastMonth = 12;
constexpr uint8_t kLastDay = 31;
constexpr uint8_t kShortestMonthEnd = 29;
// Where each field starts after the weekday's name: "[Name MM/DD/YYYY]".
constexpr UINTN kMonthAfterName = 2;
constexpr UINTN kDayAfterName = 5;
constexpr UINTN kYearAfterName = 8;

void StepDate(DATE_TIME_CONTROL* control, bool up) {
  EFI_TIME time = ReadDateTime(control);
  switch (control->current_field) {
    case kDateMonth:
      time.month = up ? (time.month >= kLastMonth ? 1 : time.month + 1)
                      : (time.month <= 1 ? kLastMonth : time.month - 1);
      break;
    case kDateDay:
      time.day = up ? (time.day >= kLastDay ? 1 : time.day + 1)
                    : (time.day <= 1 ? kLastDay : time.day - 1);
      break;
    default:
      time.year = up ? (time.year >= kMaxYear ? 0 : time.year + 1)
                     : (time.year == 0 ? kMaxYear : time.year - 1);
      break;
  }
  if (WriteDateTime(control, time)) return;
  if (up) {
    // A day past the month's end starts the month again; a year without that date goes back.
    time.day = 1;
    if (WriteDateTime(control, time)) return;
    time.year = time.year == 0 ? kMaxYear : time.year - 1;
    WriteDateTime(control, time);
    return;
  }
  while (time.day >= kShortestMonthEnd) {
    --time.day;
    if (WriteDateTime(control, time)) return;
  }
  time.year = time.year >= kMaxYear ? 0 : time.year + 1;
  WriteDateTime(control, time);
}

EFI_STATUS DateDraw(OBJECT_BASE* object) {
  DATE_TIME_CONTROL* control = AsDateTime(object);
  CONTROL_BASE& base = control->control;
  const EFI_TIME time = ReadDateTime(control);
  uint8_t value = 0;
  uint8_t selected = 0;
  const EFI_STATUS result = DrawDateTimePrompt(control, &value, &selected);
  if (result == EFI_UNSUPPORTED) return result;
  const PoolPtr<CHAR16> name(GetHiiString(
      gEngineHiiHandle, static_cast<uint16_t>(kStrSunday + GetDayOfWeek(time)), nullptr));
  const PoolPtr<CHAR16> text(NewFormatted(u"[%s XX/XX/XXXX]", name.get()));
  const UINTN column = base.column + control->value_offset;
  if (text != nullptr) PrintAt(column, base.row, text.get(), value);
  const UINTN fields = column + TextCells(name.get());
  PrintDateTimeField(control, fields + kMonthAfterName, kDateMonth, time.month, u"%02d", value,
                     selected);
  PrintDateTimeField(control, fields + kDayAfterName, kDateDay, time.day, u"%02d", value, selected);
  PrintDateTimeField(control, fields + kYearAfterName, kDateYear, time.year, u"%04d", value,
                     selected);
  MarkDirtyRows(base.row, base.row);
  return result;
}

}  // namespace

EFI_STATUS DateHandleKey(OBJECT_BASE* object, BROWSER_ACTION action, CHAR16 character,
                         bool override_rules) {
  return HandleDateTimeKey(object, action, character, {!override_rules, StepDate, true});
}

CONTROL_METHODS gDateControlMethods = {
    {DateCreate, ControlDestroy, DateTimeInitialize, DateDraw, DateTimeHandleAction,
     RefuseDateTimeCallback},
    DateTimeSetFocus,
    ControlSetPosition,
    ControlSetDimensions,
    ControlSetAttributes,
    DateTimeGetHeight,
};

EFI_STATUS DateCreate(OBJECT_BASE** object) {
  return CreateTextObject(object, sizeof(DATE_TIME_CONTROL), ControlCreate, &gDateControlMethods);
}
