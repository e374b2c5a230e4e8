#include "browser/text/string_control.h"

#include "browser/engine/control_callbacks.h"
#include "browser/engine/ifr_accessors.h"
#include "browser/engine/value_refresh.h"
#include "browser/lib/wide_string.h"
#include "browser/string_tokens.h"
#include "browser/text/application_object.h"
#include "browser/text/message_box_control.h"
#include "browser/text/popup_text_edit.h"
#include "browser/text/screen_buffer.h"
#include "browser/text/text_colours.h"
#include "browser/text/text_print.h"
#include "browser/variables/setup_value.h"

namespace {

STRING_CONTROL* AsString(OBJECT_BASE* object) { return reinterpret_cast<STRING_CONTROL*>(object); }

UINTN MaximumCharacters(const CONTROL_BASE& control) {
  return static_cast<UINTN>(GetMaximum(RecordOpcode(&control)));
}

// Reads the question's text (its maximum size in characters) into a new terminated copy.
void ReadValue(STRING_CONTROL* string) {
  CONTROL_BASE& control = string->control;
  const UINTN characters = MaximumCharacters(control);
  FreeAndNull(&string->value);
  string->value = static_cast<CHAR16*>(AllocZeroedBuffer((characters + 1) * sizeof(CHAR16)));
  if (string->value == nullptr) return;
  GetSetupValue(control.record.variable_slot, GetVariableOffset(&control.record),
                characters * sizeof(CHAR16), string->value, false);
  string->value[characters] = 0;
}

EFI_STATUS StringDestroy(OBJECT_BASE* object, bool free) {
  FreeAndNull(&AsString(object)->value);
  return ControlDestroy(object, free);
}

EFI_STATUS StringInitialize(OBJECT_BASE* object, const CONTROL_RECORD* record) {
  const EFI_STATUS status = ControlInitialize(object, record);
  if (EFI_ERROR(status)) return status;
  STRING_CONTROL* string = AsString(object);
  InitPromptColours(&string->control, &string->selected_foreground, &string->selected_background);
  string->prompt_focused_foreground = GetTextColour(kColourPromptFocused);
  string->prompt_foreground = GetTextColour(kColourPromptUnfocused);
  string->control.record.help_token = GetHelpToken(RecordOpcode(&string->control));
  string->refresh_countdown = RefreshInterval(string->control.record);
  ReadValue(string);
  return string->value != nullptr ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

EFI_STATUS StringDraw(OBJECT_BASE* object) {
  STRING_CONTROL* string = AsString(object);
  CONTROL_BASE& control = string->control;
  uint8_t prompt =
      control.focus != 0 ? string->prompt_focused_foreground : string->prompt_foreground;
  uint8_t value = control.foreground;
  EFI_STATUS result = EFI_SUCCESS;
  switch (ControlCondition(&control)) {
    case kConditionShown:
      break;
    case kConditionGrayedOut:
      prompt = value = kGreyedForeground;
      result = kDrawnGrayedOut;
      break;
    default:
      return EFI_UNSUPPORTED;
  }
  const PoolPtr<CHAR16> text(ControlPromptText(&control));
  if (text == nullptr) return EFI_OUT_OF_RESOURCES;
  PrintControlText(&control, control.column, gPromptWidth, text.get(),
                   static_cast<uint8_t>(prompt | control.background));
  ReadValue(string);
  const uint16_t offset = ControlValueOffset();
  const uint8_t attribute =
      control.focus != 0 && result == EFI_SUCCESS
          ? static_cast<uint8_t>(string->selected_foreground | string->selected_background)
          : static_cast<uint8_t>(value | control.background);
  if (string->value != nullptr && control.width > offset) {
    const PoolPtr<CHAR16> shown(CopyForCut(string->value));
    if (shown != nullptr) {
      CutWithEllipsis(shown.get(), control.width - offset);
      PrintAt(control.column + offset, control.row, shown.get(), attribute);
    }
  }
  if (control.height != 0) MarkDirtyRows(control.row, control.row + control.height - 1);
  return result;
}

EFI_STATUS StringHandleAction(OBJECT_BASE* object, TIMER_OBJECT* action) {
  STRING_CONTROL* string = AsString(object);
  CONTROL_BASE& control = string->control;
  if (action == nullptr) return EFI_UNSUPPORTED;
  if (action->kind == kActionKindTicks) {
    if (IsAnyPageControlActive()) return EFI_UNSUPPORTED;
    if (!CountDownRefresh(&string->refresh_countdown, control.record)) return EFI_UNSUPPORTED;
    RefreshControlValue(&control.record);
    ReadValue(string);
    return EFI_SUCCESS;
  }
  if (control.focus == 0 || (control.record.flags & kControlReadOnly) != 0 ||
      ControlAction(&control, action) != kActionSelect) {
    return EFI_UNSUPPORTED;
  }
  const UINTN maximum = MaximumCharacters(control);
  CHAR16* typed = DuplicateString(string->value != nullptr ? string->value : u"");
  if (typed == nullptr) return EFI_OUT_OF_RESOURCES;
  control.active = 1;
  const EFI_STATUS edited = EditTextInPopup(object, maximum, &typed);
  control.active = 0;
  if (EFI_ERROR(edited)) {
    WipeAndFreeString(&typed);
    return EFI_SUCCESS;
  }
  const UINTN length = WideLength(typed);
  if (length < GetMinimum(RecordOpcode(&control)) || length > maximum) {
    MESSAGE_RECORD message = {};
    message.title_token = kStrErrorTitle;
    message.text_token = kStrInvalidInputRange;
    message.hii_handle = kOwnPackageHandle;
    RunMessageBox(&message, kMessageBoxOk);
    WipeAndFreeString(&typed);
    return EFI_SUCCESS;
  }
  const PoolPtr<CHAR16> value = AllocateZeroedPool<CHAR16>((maximum + 1) * sizeof(CHAR16));
  if (value == nullptr) {
    WipeAndFreeString(&typed);
    return EFI_OUT_OF_RESOURCES;
  }
  for (UINTN i = 0; i < length; ++i) value.get()[i] = typed[i];
  WipeAndFreeString(&typed);
  const CONTROL_RECORD record = control.record;
  SetPendingStringValue(&record, value.get());
  SaveControlOldValue(&record);
  ReportControlChange(&control, kCallbackValue, record.variable_slot, GetVariableOffset(&record),
                      static_cast<uint32_t>(maximum * sizeof(CHAR16)), value.get());
  // The driver's callback may have rebuilt the page; only the control that is still there reads.
  OBJECT_BASE* again = CallDriverAfterChange(object);
  if (again != nullptr) ReadValue(AsString(again));
  return EFI_SUCCESS;
}

}  // namespace

const CONTROL_METHODS gStringControlMethods = {
    {StringCreate, StringDestroy, StringInitialize, StringDraw, StringHandleAction,
     ObjectSetCallback},
    PageControlSetFocus,
    ControlSetPosition,
    ControlSetDimensions,
    ControlSetAttributes,
    PromptControlHeight,
};

EFI_STATUS StringCreate(OBJECT_BASE** object) {
  return CreateTextObject(object, sizeof(STRING_CONTROL), ControlCreate, &gStringControlMethods);
}
