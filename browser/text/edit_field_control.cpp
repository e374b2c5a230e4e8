#include "browser/text/edit_field_control.h"

#include <cstring>

#include "browser/engine/ifr_accessors.h"
#include "browser/lib/wide_string.h"
#include "browser/text/screen_buffer.h"
#include "browser/text/text_colours.h"
#include "browser/text/text_opcodes.h"
#include "browser/text/text_print.h"
#include "browser/variables/setup_value.h"
#include "uefi/ifr.h"

namespace {

constexpr UINTN kValueColumnMargin = 2;
constexpr UINTN kNarrowValueCharacters = 4;
constexpr UINTN kCharactersPerValueByte = 3;
constexpr CHAR16 kPasswordMask = u'*';

EDIT_FIELD_CONTROL* AsField(OBJECT_BASE* object) {
  return reinterpret_cast<EDIT_FIELD_CONTROL*>(object);
}

bool Editing(const EDIT_FIELD_CONTROL* field) { return field->control.active != 0; }

void SaveText(EDIT_FIELD_CONTROL* field) {
  std::memcpy(field->saved_text, field->edit_text, (field->maximum_length + 1) * sizeof(CHAR16));
}

void RestoreText(EDIT_FIELD_CONTROL* field) {
  std::memcpy(field->edit_text, field->saved_text, (field->maximum_length + 1) * sizeof(CHAR16));
  field->control.active = 0;
}

}  // namespace

void SetEditText(EDIT_FIELD_CONTROL* field, const CHAR16* text) {
  if (field->edit_text == nullptr) return;
  UINTN i = 0;
  for (; text != nullptr && text[i] != 0 && i < field->maximum_length; ++i) {
    field->edit_text[i] = text[i];
  }
  field->edit_text[i] = 0;
}

EFI_STATUS EditFieldDestroy(OBJECT_BASE* object, bool free) {
  EDIT_FIELD_CONTROL* field = AsField(object);
  FreeAndNull(&field->edit_text);
  FreeAndNull(&field->saved_text);
  ControlDestroy(object, false);
  if (free) FreePoolBuffer(object);
  return EFI_SUCCESS;
}

EFI_STATUS EditFieldInitialize(OBJECT_BASE* object, const CONTROL_RECORD* record) {
  const EFI_STATUS status = ControlInitialize(object, record);
  if (EFI_ERROR(status)) return status;
  EDIT_FIELD_CONTROL* field = AsField(object);
  CONTROL_BASE& control = field->control;
  field->prompt_focused_foreground = GetTextColour(kColourPromptFocused);
  field->prompt_foreground = GetTextColour(kColourPromptUnfocused);
  field->focused_foreground = GetTextColour(kColourFocusedForeground);
  field->edit_background = GetTextColour(kColourEditBackground);
  field->edit_foreground = GetTextColour(kColourEditForeground);
  control.background = GetTextColour(kColourValueBackground);
  control.foreground = GetTextColour(kColourValueForeground);
  field->value_offset = static_cast<uint8_t>(ControlValueOffset());
  const UINTN width = GetStorageWidth(RecordOpcode(&control));
  if (field->maximum_length == 0) {
    field->maximum_length =
        static_cast<uint16_t>(width < 2 ? kNarrowValueCharacters : kCharactersPerValueByte * width);
  }
  const UINTN room = control.width > field->value_offset + kValueColumnMargin
                         ? control.width - field->value_offset - kValueColumnMargin
                         : field->maximum_length;
  field->visible_length =
      static_cast<uint16_t>(field->maximum_length < room ? field->maximum_length : room);
  const UINTN bytes = (field->maximum_length + 1) * sizeof(CHAR16);
  FreeAndNull(&field->edit_text);
  FreeAndNull(&field->saved_text);
  field->edit_text = static_cast<CHAR16*>(AllocZeroedBuffer(bytes));
  field->saved_text = static_cast<CHAR16*>(AllocZeroedBuffer(bytes));
  if (field->edit_text == nullptr || field->saved_text == nullptr) return EFI_OUT_OF_RESOURCES;
  // A text question's value is its characters; the numeric class formats its own.
  const UINTN text_bytes = width < bytes - sizeof(CHAR16) ? width : bytes - sizeof(CHAR16);
  GetSetupValue(control.record.variable_slot, GetVariableOffset(&control.record), text_bytes,
                field->edit_text, false);
  field->edit_text[field->maximum_length] = 0;
  const uint8_t* op = RecordOpcode(&control);
  field->mask = op != nullptr && op[0] == kIfrPasswordOpcode ? kPasswordMask : 0;
  return EFI_SUCCESS;
}

EFI_STATUS EditFieldDraw(OBJECT_BASE* object) {
  EDIT_FIELD_CONTROL* field = AsField(object);
  CONTROL_BASE& control = field->control;
  uint8_t prompt_foreground =
      control.focus != 0 ? field->prompt_focused_foreground : field->prompt_foreground;
  EFI_STATUS result = EFI_SUCCESS;
  switch (ControlCondition(&control)) {
    case kConditionShown:
      break;
    case kConditionGrayedOut:
      prompt_foreground = kGreyedForeground;
      result = kDrawnGrayedOut;
      break;
    default:
      return EFI_UNSUPPORTED;
  }
  const PoolPtr<CHAR16> prompt(ControlPromptText(&control));
  if (prompt == nullptr) return EFI_OUT_OF_RESOURCES;
  PrintControlText(&control, control.column, field->value_offset, prompt.get(),
                   static_cast<uint8_t>(prompt_foreground | control.background));
  uint8_t attribute = static_cast<uint8_t>(control.foreground | control.background);
  if (Editing(field)) {
    attribute = static_cast<uint8_t>(field->edit_foreground | field->edit_background);
  } else if (control.focus != 0) {
    attribute = static_cast<uint8_t>(field->focused_foreground | field->edit_background);
  }
  if (result == kDrawnGrayedOut) {
    attribute = static_cast<uint8_t>(kGreyedForeground | control.background);
  }
  const UINTN column = control.column + field->value_offset;
  const PoolPtr<CHAR16> shown =
      AllocateZeroedPool<CHAR16>((field->visible_length + 1) * sizeof(CHAR16));
  if (shown == nullptr) return EFI_OUT_OF_RESOURCES;
  for (UINTN i = 0; i < field->visible_length; ++i) shown.get()[i] = u' ';
  PrintAt(column, control.row, shown.get(), attribute);
  for (UINTN i = 0; i < field->visible_length && field->edit_text[i] != 0; ++i) {
    shown.get()[i] = field->mask != 0 ? field->mask : field->edit_text[i];
  }
  PrintAt(column, control.row, shown.get(), attribute);
  MarkDirtyRows(control.row, control.row + (control.height > 0 ? control.height - 1 : 0));
  FlushScreenBuffer();
  return result;
}

EFI_STATUS EditFieldHandleAction(OBJECT_BASE* object, TIMER_OBJECT* action) {
  EDIT_FIELD_CONTROL* field = AsField(object);
  CONTROL_BASE& control = field->control;
  if (action == nullptr || action->kind != kActionKindKey) return EFI_UNSUPPORTED;
  const KEY_CODE_DATA& key = action->data.key;
  switch (ControlAction(&control, action)) {
    case kActionLeft:
    case kActionRight:
      return Editing(field) ? EFI_SUCCESS : EFI_UNSUPPORTED;
    case kActionUp:
    case kActionDown:
      if (!Editing(field)) return EFI_UNSUPPORTED;
      RestoreText(field);
      return EFI_SUCCESS;
    case kActionSelect:
      ReportControlChange(&control, kCallbackValue, control.record.variable_slot,
                          GetVariableOffset(&control.record),
                          static_cast<uint32_t>(GetStorageWidth(RecordOpcode(&control))),
                          field->edit_text);
      control.active = 0;
      object->methods->draw(object);
      return EFI_SUCCESS;
    case kActionBackspace: {
      const UINTN length = WideLength(field->edit_text);
      if (length == 0) return EFI_UNSUPPORTED;
      if (!Editing(field)) {
        SaveText(field);
        control.active = 1;
      }
      field->edit_text[length - 1] = 0;
      object->methods->draw(object);
      return EFI_SUCCESS;
    }
    case kActionEscape:
      if (!Editing(field)) return EFI_UNSUPPORTED;
      RestoreText(field);
      object->methods->draw(object);
      return EFI_SUCCESS;
    default:
      break;
  }
  if (key.scan_code != kScanNull || key.unicode_char == 0) return EFI_UNSUPPORTED;
  const uint8_t* op = RecordOpcode(&control);
  if (op == nullptr || op[0] != EFI_IFR_NUMERIC_OP) return EFI_UNSUPPORTED;
  const UINTN length = WideLength(field->edit_text);
  if (Editing(field) && length >= field->maximum_length) return EFI_UNSUPPORTED;
  if (!Editing(field)) {
    SaveText(field);
    field->edit_text[0] = 0;
    control.active = 1;
  }
  const UINTN at = WideLength(field->edit_text);
  field->edit_text[at] = key.unicode_char;
  field->edit_text[at + 1] = 0;
  object->methods->draw(object);
  return EFI_SUCCESS;
}

EFI_STATUS EditFieldSetFocus(OBJECT_BASE* object, bool focus) {
  EDIT_FIELD_CONTROL* field = AsField(object);
  if (focus && ControlCondition(&field->control) != kConditionShown) return EFI_UNSUPPORTED;
  field->control.focus = focus ? 1 : 0;
  if (!focus) field->control.active = 0;
  return EFI_SUCCESS;
}

const CONTROL_METHODS gEditFieldControlMethods = {
    {EditFieldCreate, EditFieldDestroy, EditFieldInitialize, EditFieldDraw, EditFieldHandleAction,
     ObjectSetCallback},
    EditFieldSetFocus,
    ControlSetPosition,
    ControlSetDimensions,
    ControlSetAttributes,
    ControlNoHeight,
};

EFI_STATUS EditFieldCreate(OBJECT_BASE** object) {
  return CreateTextObject(object, sizeof(EDIT_FIELD_CONTROL), ControlCreate,
                          &gEditFieldControlMethods);
}
