#include "browser/text/date_time_control.h"

#include "browser/text/screen_buffer.h"
#include "browser/text/text_print.h"

namespace {

constexpr uint8_t kLastHour = 23;
constexpr uint8_t kLastMinute = 59;
// Where each field starts in "[HH:MM:SS]".
constexpr UINTN kTimeFieldColumns[kDateTimeFields] = {1, 4, 7};

void StepTime(DATE_TIME_CONTROL* control, bool up) {
  EFI_TIME time = ReadDateTime(control);
  const uint8_t last = control->current_field == kTimeHour ? kLastHour : kLastMinute;
  const uint8_t value = static_cast<uint8_t>(DateTimeFieldValue(control, time));
  SetDateTimeField(control, &time,
                   up ? (value >= last ? 0 : value + 1) : (value == 0 ? last : value - 1));
  WriteDateTime(control, time);
}

// A digit rolls the typed text: it keeps its last characters and the digit joins at the end.

EFI_STATUS TimeDraw(OBJECT_BASE* object) {
  DATE_TIME_CONTROL* control = AsDateTime(object);
  CONTROL_BASE& base = control->control;
  const EFI_TIME time = ReadDateTime(control);
  uint8_t value = 0;
  uint8_t selected = 0;
  const EFI_STATUS result = DrawDateTimePrompt(control, &value, &selected);
  if (result == EFI_UNSUPPORTED) return result;
  const UINTN column = base.column + control->value_offset;
  PrintAt(column, base.row, u"[  :  :  ]", value);
  const uint8_t fields[] = {time.hour, time.minute, time.second};
  for (uint8_t i = 0; i < kDateTimeFields; ++i) {
    PrintDateTimeField(control, column + kTimeFieldColumns[i], i, fields[i], u"%02d", value,
                       selected);
  }
  MarkDirtyRows(base.row, base.row);
  return result;
}

}  // namespace

EFI_STATUS TimeHandleKey(OBJECT_BASE* object, BROWSER_ACTION action, CHAR16 character) {
  DATE_TIME_CONTROL* control = AsDateTime(object);
  control->cursor = kCursorStart;
  control->cursor_end = kCursorNone;
  return HandleDateTimeKey(object, action, character, {true, StepTime, false});
}

CONTROL_METHODS gTimeControlMethods = {
    {TimeCreate, ControlDestroy, DateTimeInitialize, TimeDraw, DateTimeHandleAction,
     RefuseDateTimeCallback},
    DateTimeSetFocus,
    ControlSetPosition,
    ControlSetDimensions,
    ControlSetAttributes,
    DateTimeGetHeight,
};

EFI_STATUS TimeCreate(OBJECT_BASE** object) {
  return CreateTextObject(object, sizeof(DATE_TIME_CONTROL), ControlCreate, &gTimeControlMethods);
}
