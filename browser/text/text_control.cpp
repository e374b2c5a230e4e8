#include "browser/text/text_control.h"

#include <cstring>

#include "browser/engine/hii_string.h"
#include "browser/engine/ifr_accessors.h"
#include "browser/lib/wide_string.h"
#include "browser/text/screen_buffer.h"
#include "browser/text/text_colours.h"
#include "uefi/ifr.h"

namespace {

constexpr UINTN kTextTwoMargin = 2;

TEXT_CONTROL* AsText(OBJECT_BASE* object) { return reinterpret_cast<TEXT_CONTROL*>(object); }

// The second text of a text opcode (its token follows the statement header).
CHAR16* FetchTextTwo(const TEXT_CONTROL* text) {
  const uint8_t* op = RecordOpcode(&text->control);
  if (op == nullptr || op[0] != EFI_IFR_TEXT_OP || op[1] < sizeof(EFI_IFR_TEXT)) return nullptr;
  EFI_IFR_TEXT statement;
  std::memcpy(&statement, op, sizeof(statement));
  return GetHiiString(RecordHandle(&text->control), statement.text_two, nullptr);
}

EFI_STATUS TextSetTexts(OBJECT_BASE* object, const CHAR16* prompt, const CHAR16* text_two) {
  TEXT_CONTROL* text = AsText(object);
  FreeAndNull(&text->prompt);
  FreeAndNull(&text->text_two);
  text->prompt = prompt != nullptr ? DuplicateString(prompt) : nullptr;
  text->text_two = text_two != nullptr ? DuplicateString(text_two) : nullptr;
  return EFI_SUCCESS;
}

void Refetch(TEXT_CONTROL* text) {
  const PoolPtr<CHAR16> prompt(ControlPromptText(&text->control));
  const PoolPtr<CHAR16> two(FetchTextTwo(text));
  TextSetTexts(&text->control.object, prompt.get(), two.get());
}

EFI_STATUS TextDestroy(OBJECT_BASE* object, bool free) {
  TEXT_CONTROL* text = AsText(object);
  FreeAndNull(&text->prompt);
  FreeAndNull(&text->text_two);
  return ControlDestroy(object, free);
}

EFI_STATUS TextInitialize(OBJECT_BASE* object, const CONTROL_RECORD* record) {
  const EFI_STATUS status = ControlInitialize(object, record);
  if (EFI_ERROR(status)) return status;
  TEXT_CONTROL* text = AsText(object);
  CONTROL_BASE& control = text->control;
  control.background = GetTextColour(kColourPlainBackground);
  control.foreground = kGreyedForeground;
  control.record.help_token = GetHelpToken(RecordOpcode(&control));
  text->value_offset = static_cast<uint8_t>(ControlValueOffset());
  text->refresh_countdown = RefreshInterval(control.record);
  Refetch(text);
  return EFI_SUCCESS;
}

EFI_STATUS TextDraw(OBJECT_BASE* object) {
  TEXT_CONTROL* text = AsText(object);
  CONTROL_BASE& control = text->control;
  if (!IsVisible(ControlCondition(&control))) return EFI_UNSUPPORTED;
  Refetch(text);
  const uint8_t attribute = static_cast<uint8_t>(control.foreground | control.background);
  PrintControlText(&control, control.column, text->value_offset,
                   text->prompt != nullptr ? text->prompt : u" ", attribute);
  const UINTN room = control.width > text->value_offset + kTextTwoMargin
                         ? control.width - text->value_offset - kTextTwoMargin
                         : 0;
  if (text->text_two != nullptr) {
    PrintControlText(&control, control.column + text->value_offset, room, text->text_two,
                     attribute);
  }
  if (control.height != 0) MarkDirtyRows(control.row, control.row + control.height - 1);
  return EFI_SUCCESS;
}

EFI_STATUS TextHandleAction(OBJECT_BASE* object, TIMER_OBJECT* action) {
  TEXT_CONTROL* text = AsText(object);
  if (action == nullptr || action->kind != kActionKindTicks) return EFI_UNSUPPORTED;
  return CountDownRefresh(&text->refresh_countdown, text->control.record) ? EFI_SUCCESS
                                                                          : EFI_UNSUPPORTED;
}

EFI_STATUS TextGetHeight(OBJECT_BASE* object, const FRAME_LAYOUT* frame, uint16_t* lines) {
  TEXT_CONTROL* text = AsText(object);
  const UINTN frame_width = frame != nullptr ? frame->width : text->control.width;
  const UINTN frame_column = frame != nullptr ? frame->column : 0;
  const UINTN two_width = frame_width > text->value_offset + kTextTwoMargin
                              ? frame_width - text->value_offset - kTextTwoMargin
                              : 1;
  const UINTN prompt_width = text->value_offset > frame_column + gFrameMargin
                                 ? text->value_offset - frame_column - gFrameMargin
                                 : 1;
  uint16_t count = WrappedLineCount(text->text_two, two_width);
  const uint16_t prompt_lines = WrappedLineCount(text->prompt, prompt_width);
  if (prompt_lines > count) count = prompt_lines;
  if (lines != nullptr) *lines = count;
  return EFI_SUCCESS;
}

}  // namespace

const TEXT_CONTROL_METHODS gTextControlMethods = {
    {{TextControlCreate, TextDestroy, TextInitialize, TextDraw, TextHandleAction,
      ObjectSetCallback},
     ControlRefuseFocus,
     ControlSetPosition,
     ControlSetDimensions,
     ControlSetAttributes,
     TextGetHeight},
    TextSetTexts,
};

EFI_STATUS TextControlCreate(OBJECT_BASE** object) {
  return CreateTextObject(object, sizeof(TEXT_CONTROL), ControlCreate, &gTextControlMethods);
}
