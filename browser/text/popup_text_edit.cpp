#include "browser/text/popup_text_edit.h"

#include <algorithm>

#include "browser/engine/ifr_accessors.h"
#include "browser/lib/firmware_services.h"
#include "browser/lib/wide_string.h"
#include "browser/text/control_callback_data.h"
#include "browser/text/popup_edit_control.h"
#include "browser/text/screen_buffer.h"
#include "browser/text/timer_object.h"
#include "browser/variables/setup_value.h"
#include "uefi/simple_text.h"

namespace {

struct POPUP_OUTCOME {
  bool done;
  bool cancelled;
};

// The popup reports Enter with its data and Esc without.
void OnPopupResult(void* owner, OBJECT_BASE*, void* data) {
  auto* outcome = static_cast<POPUP_OUTCOME*>(owner);
  outcome->done = true;
  outcome->cancelled = data == nullptr;
}

// Draws and flushes the popup until it reports; the console shows the popup's colours and the
// cursor after the text from the first pass on.
EFI_STATUS RunPopup(POPUP_EDIT_CONTROL* edit, const POPUP_OUTCOME& outcome) {
  TimerObjectPtr input;
  EFI_STATUS status = input.Create();
  if (EFI_ERROR(status)) return status;
  OBJECT_BASE* object = &edit->box.control.object;
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* console = gSystemTable->con_out;
  bool first_pass = true;
  while (!outcome.done) {
    TIMER_OBJECT* action = input.get();
    if (action->kind != kActionKindNone) action->methods->clear_action(action);
    object->methods->draw(object);
    const CONTROL_BASE& frame = edit->box.control;
    MarkDirtyRows(frame.row, frame.row + frame.height);
    FlushScreenBuffer();
    if (first_pass) {
      console->set_attribute(console, frame.foreground | frame.background);
      first_pass = false;
    }
    console->set_cursor_position(console, edit->cursor_column, edit->cursor_row);
    console->enable_cursor(console, true);
    status = action->methods->read_action(action);
    if (status == EFI_NOT_READY) continue;
    if (EFI_ERROR(status)) return status;  // without keys the popup cannot be answered
    object->methods->handle_action(object, action);
  }
  return EFI_SUCCESS;
}

}  // namespace

EFI_STATUS EditTextInPopup(OBJECT_BASE* control, UINTN max_length, CHAR16** text) {
  if (control == nullptr || text == nullptr || max_length == 0) return EFI_INVALID_PARAMETER;
  if (gSystemTable == nullptr || gSystemTable->con_out == nullptr) return EFI_NOT_READY;
  const auto* owner = reinterpret_cast<const CONTROL_BASE*>(control);
  TextObjectPtr<POPUP_EDIT_CONTROL> edit;
  EFI_STATUS status = PopupEditCreate(edit.Slot());
  if (EFI_ERROR(status)) return status;
  const auto* methods = MethodsOf<POPUP_EDIT_METHODS>(edit.base());
  methods->set_text(edit.base(), *text);
  SetHidden(edit.base(), owner->record.control_type == kControlPassword);
  status = edit.base()->methods->initialize(edit.base(), &owner->record);
  if (EFI_ERROR(status)) return status;
  // The popup sized its buffer from the question; the caller's maximum may be smaller.
  edit->max_length = static_cast<uint16_t>(std::min<UINTN>(edit->max_length, max_length));

  POPUP_OUTCOME outcome = {};
  CONTROL_CALLBACK_DATA data = {};
  data.kind = kCallbackPassword;
  edit.base()->methods->set_callback(edit.base(), &outcome, OnPopupResult, &data);

  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* console = gSystemTable->con_out;
  const BOOLEAN cursor_visible = console->mode != nullptr ? console->mode->cursor_visible : false;
  status = RunPopup(edit.get(), outcome);
  console->enable_cursor(console, cursor_visible);
  if (EFI_ERROR(status)) return status;
  if (outcome.cancelled) return EFI_UNSUPPORTED;

  CHAR16* typed = DuplicateString(edit->text);
  if (typed == nullptr) return EFI_OUT_OF_RESOURCES;
  WipeAndFreeString(text);
  *text = typed;
  return EFI_SUCCESS;
}

bool IsPasswordControlSet(const OBJECT_BASE* control) {
  if (control == nullptr) return false;
  const CONTROL_RECORD& record = reinterpret_cast<const CONTROL_BASE*>(control)->record;
  if (GetStorageWidth(reinterpret_cast<const uint8_t*>(record.question_opcode)) < sizeof(CHAR16)) {
    return false;
  }
  CHAR16 first = 0;
  if (EFI_ERROR(GetSetupValue(record.variable_slot, GetVariableOffset(&record), sizeof(first),
                              &first, false))) {
    return false;
  }
  return first != 0;
}
