#include "browser/text/date_time_control.h"

#include "browser/engine/control_callbacks.h"
#include "browser/engine/date_time_value.h"
#include "browser/engine/hii_string.h"
#include "browser/engine/ifr_accessors.h"
#include "browser/engine/value_refresh.h"
#include "browser/lib/wide_print.h"
#include "browser/lib/wide_string.h"
#include "browser/text/application_object.h"
#include "browser/text/day_of_week.h"
#include "browser/text/screen_buffer.h"
#include "browser/text/text_colours.h"
#include "browser/text/text_measure.h"
#include "browser/text/text_print.h"
#include "uefi/ifr.h"

namespace {

constexpr UINTN kYearDigits = 4;
constexpr UINTN kFieldDigits = 2;
constexpr uint8_t kDateStorageMask = 0x30;
constexpr uint8_t kDateStorageVariable = 0x00;

}  // namespace

DATE_TIME_CONTROL* AsDateTime(OBJECT_BASE* object) {
  return reinterpret_cast<DATE_TIME_CONTROL*>(object);
}

bool IsTimeControl(const DATE_TIME_CONTROL* control) {
  return (control->control.record.control_type & kControlTypeMask) == kControlTime;
}

CHAR16* DateTimeTypedText(const DATE_TIME_CONTROL* control) {
  return IsTimeControl(control) ? gTimeTypedText : gDateTypedText;
}

bool IsDateTimeEditing(const DATE_TIME_CONTROL* control) { return control->control.active != 0; }

uint32_t DateTimeFieldValue(const DATE_TIME_CONTROL* control, const EFI_TIME& time) {
  if (IsTimeControl(control)) {
    const uint8_t fields[] = {time.hour, time.minute, time.second};
    return fields[control->current_field % kDateTimeFields];
  }
  switch (control->current_field) {
    case kDateMonth:
      return time.month;
    case kDateDay:
      return time.day;
    default:
      return time.year;
  }
}

void SetDateTimeField(const DATE_TIME_CONTROL* control, EFI_TIME* time, uint32_t value) {
  if (IsTimeControl(control)) {
    uint8_t* fields[] = {&time->hour, &time->minute, &time->second};
    *fields[control->current_field % kDateTimeFields] = static_cast<uint8_t>(value);
    return;
  }
  switch (control->current_field) {
    case kDateMonth:
      time->month = static_cast<uint8_t>(value);
      break;
    case kDateDay:
      time->day = static_cast<uint8_t>(value);
      break;
    default:
      time->year = static_cast<uint16_t>(value);
      break;
  }
}

UINTN DateTimeFieldDigits(const DATE_TIME_CONTROL* control) {
  return !IsTimeControl(control) && control->current_field == kDateYear ? kYearDigits
                                                                        : kFieldDigits;
}

EFI_TIME ReadDateTime(DATE_TIME_CONTROL* control) {
  EFI_TIME time = {};
  GetDateTimeValue(&control->control.record, &time);
  if (IsTimeControl(control)) control->time = time;
  return time;
}

bool WriteDateTime(DATE_TIME_CONTROL* control, const EFI_TIME& time) {
  return !EFI_ERROR(SetDateTimeValue(&control->control.record, time));
}

// Writes the typed text into the current field and ends the edit.
void CommitDateTimeEdit(DATE_TIME_CONTROL* control) {
  if (!IsDateTimeEditing(control)) return;
  EFI_TIME time = ReadDateTime(control);
  uint32_t value = 0;
  for (const CHAR16* c = DateTimeTypedText(control); *c >= u'0' && *c <= u'9'; ++c) {
    value = value * 10 + static_cast<uint32_t>(*c - u'0');
  }
  SetDateTimeField(control, &time, value);
  SaveControlOldValue(&control->control.record);
  WriteDateTime(control, time);
  const uint8_t* op = RecordOpcode(&control->control);
  const bool variable_storage =
      op != nullptr && (op[sizeof(EFI_IFR_DATE) - 1] & kDateStorageMask) == kDateStorageVariable;
  if (!IsTimeControl(control) && variable_storage &&
      (control->control.record.flags & kControlInteractive) != 0) {
    ProcessControlCallback(&control->control.record, control->control.record.question_id, 0,
                           kCallbackChanging);
  }
  control->control.active = 0;
}

void StartDateTimeEdit(DATE_TIME_CONTROL* control) {
  CHAR16* text = DateTimeTypedText(control);
  const EFI_TIME time = ReadDateTime(control);
  const PoolPtr<CHAR16> start(
      NewFormatted(DateTimeFieldDigits(control) == kYearDigits ? u"%04d" : u"%d",
                   DateTimeFieldValue(control, time)));
  UINTN i = 0;
  for (; start != nullptr && start.get()[i] != 0 && i + 1 < kTypedTextCharacters; ++i) {
    text[i] = start.get()[i];
  }
  text[i] = 0;
  control->control.active = 1;
}

void TypeDateTimeDigit(DATE_TIME_CONTROL* control, CHAR16 digit) {
  CHAR16* text = DateTimeTypedText(control);
  const UINTN digits = DateTimeFieldDigits(control);
  if (!IsDateTimeEditing(control)) StartDateTimeEdit(control);
  UINTN length = WideLength(text);
  if (length >= digits) {
    const UINTN drop = length - (digits - 1);
    for (UINTN i = 0; i + drop <= length; ++i) text[i] = text[i + drop];
    length = digits - 1;
  }
  text[length] = digit;
  text[length + 1] = 0;
}

void MoveDateTimeField(DATE_TIME_CONTROL* control, bool forward) {
  control->current_field = static_cast<uint8_t>(
      forward ? (control->current_field + 1) % kDateTimeFields
              : (control->current_field + kDateTimeFields - 1) % kDateTimeFields);
}

EFI_STATUS DateTimeInitialize(OBJECT_BASE* object, const CONTROL_RECORD* record) {
  const EFI_STATUS status = ControlInitialize(object, record);
  if (EFI_ERROR(status)) return status;
  DATE_TIME_CONTROL* control = AsDateTime(object);
  CONTROL_BASE& base = control->control;
  base.record.help_token = GetHelpToken(RecordOpcode(&base));
  control->refresh_countdown = RefreshInterval(base.record);
  control->value_offset = static_cast<uint8_t>(ControlValueOffset());
  control->current_field = 0;
  base.focus = 0;
  base.active = 0;
  control->prompt_focused_foreground = GetTextColour(kColourPromptFocused);
  control->prompt_foreground = GetTextColour(kColourPromptUnfocused);
  control->selected_background = GetTextColour(kColourFocusedBackground);
  control->selected_foreground = GetTextColour(kColourFocusedForeground);
  control->value_foreground = GetTextColour(kColourValueForeground);
  base.background = GetTextColour(kColourValueBackground);
  base.foreground = GetTextColour(kColourCurrentEntryForeground);
  return EFI_SUCCESS;
}

// The prompt and the colours of the value; EFI_UNSUPPORTED when suppressed.
EFI_STATUS DrawDateTimePrompt(DATE_TIME_CONTROL* control, uint8_t* value, uint8_t* selected) {
  CONTROL_BASE& base = control->control;
  uint8_t prompt =
      base.focus != 0 ? control->prompt_focused_foreground : control->prompt_foreground;
  uint8_t value_foreground = control->value_foreground;
  EFI_STATUS result = EFI_SUCCESS;
  switch (ControlCondition(&base)) {
    case kConditionShown:
      break;
    case kConditionGrayedOut:
      prompt = value_foreground = kGreyedForeground;
      result = kDrawnGrayedOut;
      break;
    default:
      return EFI_UNSUPPORTED;
  }
  const PoolPtr<CHAR16> text(ControlPromptText(&base));
  if (text != nullptr) {
    PrintControlText(&base, base.column, control->value_offset, text.get(),
                     static_cast<uint8_t>(prompt | base.background));
  }
  *value = static_cast<uint8_t>(value_foreground | base.background);
  *selected =
      base.focus != 0 && result == EFI_SUCCESS
          ? static_cast<uint8_t>(control->selected_foreground | control->selected_background)
          : *value;
  return result;
}

void PrintDateTimeField(DATE_TIME_CONTROL* control, UINTN column, uint8_t field, uint32_t value,
                        const CHAR16* format, uint8_t value_attribute, uint8_t selected) {
  const bool current = field == control->current_field;
  PoolPtr<CHAR16> text(NewFormatted(format, value));
  if (current && IsDateTimeEditing(control) && text != nullptr) {
    // The typed digits stand right-aligned in the field, zeros before them.
    const UINTN width = WideLength(text.get());
    const CHAR16* typed = DateTimeTypedText(control);
    const UINTN length = WideLength(typed);
    for (UINTN i = 0; i < width; ++i) {
      text.get()[i] = i + length < width ? u'0' : typed[i + length - width];
    }
  }
  if (text == nullptr) return;
  PrintAt(column, control->control.row, text.get(), current ? selected : value_attribute);
}

EFI_STATUS DateTimeHandleAction(OBJECT_BASE* object, TIMER_OBJECT* action) {
  DATE_TIME_CONTROL* control = AsDateTime(object);
  if (action == nullptr) return EFI_UNSUPPORTED;
  if (action->kind == kActionKindTicks) return DateTimeTick(control);
  if (control->control.focus == 0) return EFI_UNSUPPORTED;
  const BROWSER_ACTION mapped = DateTimeAction(control, action, false);
  const CHAR16 character = action->kind == kActionKindKey ? action->data.key.unicode_char : 0;
  return IsTimeControl(control) ? TimeHandleKey(object, mapped, character)
                                : DateHandleKey(object, mapped, character, false);
}

EFI_STATUS DateTimeSetFocus(OBJECT_BASE* object, bool focus) {
  DATE_TIME_CONTROL* control = AsDateTime(object);
  if (focus && ControlCondition(&control->control) != kConditionShown) return EFI_UNSUPPORTED;
  const bool had_focus = control->control.focus != 0;
  control->control.focus = focus ? 1 : 0;
  if (!(focus && had_focus)) control->current_field = 0;
  if (IsTimeControl(control)) {
    control->cursor = kCursorStart;
    control->cursor_end = kCursorNone;
  }
  return EFI_SUCCESS;
}

EFI_STATUS DateTimeGetHeight(OBJECT_BASE* object, const FRAME_LAYOUT* frame, uint16_t* lines) {
  DATE_TIME_CONTROL* control = AsDateTime(object);
  const UINTN frame_column = frame != nullptr ? frame->column : 0;
  const UINTN width = control->value_offset > frame_column + gFrameMargin
                          ? control->value_offset - frame_column - gFrameMargin
                          : 1;
  const PoolPtr<CHAR16> prompt(ControlPromptText(&control->control));
  if (lines != nullptr) *lines = WrappedLineCount(prompt.get(), width);
  return EFI_SUCCESS;
}

EFI_STATUS RefuseDateTimeCallback(OBJECT_BASE*, void*, TEXT_CALLBACK, void*) {
  return EFI_UNSUPPORTED;
}

CHAR16 gDateTypedText[kTypedTextCharacters];
CHAR16 gTimeTypedText[kTypedTextCharacters];

EFI_STATUS DateTimeTick(DATE_TIME_CONTROL* control) {
  if (IsDateTimeEditing(control) || IsAnyPageControlActive()) return EFI_UNSUPPORTED;
  if (!CountDownRefresh(&control->refresh_countdown, control->control.record)) {
    return EFI_UNSUPPORTED;
  }
  return RefreshControlValue(&control->control.record);
}

BROWSER_ACTION DateTimeAction(DATE_TIME_CONTROL* control, const TIMER_OBJECT* action, bool by_row) {
  const BROWSER_ACTION mapped = ControlAction(&control->control, action, by_row);
  if (action->kind == kActionKindPointer && mapped != kActionSelect) return kActionNone;
  return mapped;
}

EFI_STATUS HandleDateTimeKey(OBJECT_BASE* object, BROWSER_ACTION action, CHAR16 character,
                             const DATE_TIME_KEY_RULES& rules) {
  DATE_TIME_CONTROL* control = AsDateTime(object);
  switch (action) {
    case kActionNext:
    case kActionSelect:
    case kActionPrevious:
      if (rules.commit_first) CommitDateTimeEdit(control);
      MoveDateTimeField(control, action != kActionPrevious);
      break;
    case kActionPlus:
    case kActionMinus:
      if (rules.commit_first) CommitDateTimeEdit(control);
      rules.step(control, action == kActionPlus);
      // The edit goes on from the value just written.
      if (rules.edit_after_step) StartDateTimeEdit(control);
      break;
    case kActionEscape:
      if (!IsDateTimeEditing(control)) return EFI_UNSUPPORTED;
      control->control.active = 0;
      break;
    case kActionDigit:
      TypeDateTimeDigit(control, character);
      break;
    default:
      if (rules.commit_first) CommitDateTimeEdit(control);
      return EFI_UNSUPPORTED;
  }
  object->methods->draw(object);
  return EFI_SUCCESS;
}
