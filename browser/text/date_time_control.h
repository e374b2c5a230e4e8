// What the date and the time questions of a text-mode page share: three fields in the value column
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

// The operations both classes share.
DATE_TIME_CONTROL* AsDateTime(OBJECT_BASE* object);
bool IsTimeControl(const DATE_TIME_CONTROL* control);
bool IsDateTimeEditing(const DATE_TIME_CONTROL* control);
// The current field's value in `time`, and a new value for it.
uint32_t DateTimeFieldValue(const DATE_TIME_CONTROL* control, const EFI_TIME& time);
void SetDateTimeField(const DATE_TIME_CONTROL* control, EFI_TIME* time, uint32_t value);
// The digits of the current field: four for a year, else two.
UINTN DateTimeFieldDigits(const DATE_TIME_CONTROL* control);
// The typed text of the control's kind.
CHAR16* DateTimeTypedText(const DATE_TIME_CONTROL* control);
// Reads and writes through the question's date and time accessors; a write can be refused.
EFI_TIME ReadDateTime(DATE_TIME_CONTROL* control);
bool WriteDateTime(DATE_TIME_CONTROL* control, const EFI_TIME& time);
// Writes the typed text into the current field and ends the edit (nothing without an edit).
void CommitDateTimeEdit(DATE_TIME_CONTROL* control);
// A digit rolls the typed text: it keeps its last characters and the digit joins at the end.
void TypeDateTimeDigit(DATE_TIME_CONTROL* control, CHAR16 digit);
void MoveDateTimeField(DATE_TIME_CONTROL* control, bool forward);
// The prompt, and the colours of the value and of the current field; EFI_UNSUPPORTED when
// suppressed, kDrawnGrayedOut when grayed out.
EFI_STATUS DrawDateTimePrompt(DATE_TIME_CONTROL* control, uint8_t* value, uint8_t* selected);
// One field at `column`: its value in `format`, or the typed text while it is edited.
void PrintDateTimeField(DATE_TIME_CONTROL* control, UINTN column, uint8_t field, uint32_t value,
                        const CHAR16* format, uint8_t value_attribute, uint8_t selected);
EFI_STATUS DateTimeInitialize(OBJECT_BASE* object, const CONTROL_RECORD* record);
EFI_STATUS DateTimeHandleAction(OBJECT_BASE* object, TIMER_OBJECT* action);
EFI_STATUS DateTimeSetFocus(OBJECT_BASE* object, bool focus);
EFI_STATUS DateTimeGetHeight(OBJECT_BASE* object, const FRAME_LAYOUT* frame, uint16_t* lines);
EFI_STATUS RefuseDateTimeCallback(OBJECT_BASE* object, void* owner, TEXT_CALLBACK callback,
                                  void* data);

// The tick of both: the refresh count-down while no edit runs and no control of the page is
// active.
EFI_STATUS DateTimeTick(DATE_TIME_CONTROL* control);
// True for a select: a key that maps to it, or a pointer select inside the control (on its row
// when `by_row`). Other pointer events map to kActionNone.
BROWSER_ACTION DateTimeAction(DATE_TIME_CONTROL* control, const TIMER_OBJECT* action, bool by_row);

// Starts an edit of the current field from its value.
void StartDateTimeEdit(DATE_TIME_CONTROL* control);

// How a class handles its keys: whether a running edit is written before a move or a step, how
// a field steps, and whether an edit goes on from the stepped value.
struct DATE_TIME_KEY_RULES {
  bool commit_first;
  void (*step)(DATE_TIME_CONTROL* control, bool up);
  bool edit_after_step;
};
// Tab, Shift+Tab and Enter move between the fields, Plus and Minus step, Escape ends an edit, a
// digit types; anything else is refused.
EFI_STATUS HandleDateTimeKey(OBJECT_BASE* object, BROWSER_ACTION action, CHAR16 character,
                             const DATE_TIME_KEY_RULES& rules);

// The date control's key handling. With `override_rules` Tab and Enter move on without writing,
// Plus and Minus step without first writing a running edit, and other keys are refused without
// writing.
EFI_STATUS DateHandleKey(OBJECT_BASE* object, BROWSER_ACTION action, CHAR16 character,
                         bool override_rules);
EFI_STATUS TimeHandleKey(OBJECT_BASE* object, BROWSER_ACTION action, CHAR16 character);
