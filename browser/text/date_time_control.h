// The date and the time questions of a text-mode page: three fields in the value column
// (month/day/year or hour:minute:second), Tab and Shift+Tab move between them, Plus and Minus
// step the current field and write at once, and digits type a new value that Enter (or leaving
// the field) writes. Both read and write through the question's date and time accessors, which
// for most questions is the real-time clock.
#pragma once

#include "browser/engine/browser_action.h"
#include "browser/text/page_control.h"

enum DATE_FIELD : uint8_t { kDateMonth = 0, kDateDay = 1, kDateYear = 2 };
enum TIME_FIELD : uint8_t { kTimeHour = 0, kTimeMinute = 1, kTimeSecond = 2 };
inline constexpr uint8_t kDateTimeFields = 3;
inline constexpr UINTN kTypedTextCharacters = 5;  // four digits and the terminator
inline constexpr uint16_t kCursorStart = 0;
inline constexpr uint16_t kCursorNone = 0xFFFF;

struct DATE_TIME_CONTROL {
  CONTROL_BASE control;
  uint8_t prompt_focused_foreground;
  uint8_t prompt_foreground;
  uint8_t value_offset;
  uint8_t current_field;  // DATE_FIELD or TIME_FIELD
  uint8_t selected_foreground;
  uint8_t selected_background;
  uint8_t value_foreground;
  uint16_t cursor;      // reset at every key, read by nothing
  uint16_t cursor_end;  // likewise
  uint8_t refresh_countdown;
  EFI_TIME time;  // the time control's buffer
};
using DATE_CONTROL = DATE_TIME_CONTROL;
using TIME_CONTROL = DATE_TIME_CONTROL;

// Not const: the overrides installed at setup entry replace some of their operations.
extern CONTROL_METHODS gDateControlMethods;
extern CONTROL_METHODS gTimeControlMethods;

EFI_STATUS DateCreate(OBJECT_BASE** object);
EFI_STATUS TimeCreate(OBJECT_BASE** object);

// The typed texts of the date fields and of the time fields, one buffer each for all controls.
extern CHAR16 gDateTypedText[kTypedTextCharacters];
extern CHAR16 gTimeTypedText[kTypedTextCharacters];

// The tick of both: the refresh count-down while no edit runs and no control of the page is
// active.
EFI_STATUS DateTimeTick(DATE_TIME_CONTROL* control);
// True for a select: a key that maps to it, or a pointer select inside the control (on its row
// when `by_row`). Other pointer events map to kActionNone.
BROWSER_ACTION DateTimeAction(DATE_TIME_CONTROL* control, const TIMER_OBJECT* action, bool by_row);

// The date control's key handling. With `override_rules` Tab and Enter move on without writing,
// Plus and Minus step without first writing a running edit, and other keys are refused without
// writing.
EFI_STATUS DateHandleKey(OBJECT_BASE* object, BROWSER_ACTION action, CHAR16 character,
                         bool override_rules);
EFI_STATUS TimeHandleKey(OBJECT_BASE* object, BROWSER_ACTION action, CHAR16 character);
