// The progress box and the information box: boxes that stay on screen while the caller works.
#include "browser/lib/wide_string.h"
#include "browser/string_tokens.h"
#include "browser/text/box_strings.h"
#include "browser/text/screen_buffer.h"
#include "browser/text/text_boxes.h"
#include "browser/text/timer_object.h"

MESSAGE_BOX_CONTROL* gInfoBox = nullptr;

namespace {

constexpr uint64_t kTimerUnitsPerSecond = 10'000'000;

MESSAGE_RECORD gProgressRecord = {
    0, kStrProgressBoxTitle, 0, kOwnPackageHandle, kStrProgressBoxText, {}};
MESSAGE_RECORD gInfoRecord = {0, 0, 0, kOwnPackageHandle, 0, {}};
// The one token of the progress text; every update writes into it.
EFI_STRING_ID gProgressUpdateToken = 0;
// The timer that closes the open information box, so that an older timer leaves a newer box.
EFI_EVENT gInfoBoxTimer = nullptr;

void DestroyBox(MESSAGE_BOX_CONTROL* box) {
  auto* object = reinterpret_cast<OBJECT_BASE*>(box);
  object->methods->destroy(object, true);
}

void CloseInfoBox() {
  if (gInfoBox != nullptr) DestroyBox(gInfoBox);
  gInfoBox = nullptr;
  CloseTimerEvent(&gInfoBoxTimer);
}

void EFIAPI InfoBoxTimeout(EFI_EVENT event, void*) {
  if (event != gInfoBoxTimer) {
    // A box that has since been replaced: only this timer goes.
    CloseTimerEvent(&event);
    return;
  }
  CloseInfoBox();
}

EFI_STATUS CreateProgressBox(const CHAR16* title, const CHAR16* text, const CHAR16* legend,
                             void** box_out) {
  TextObjectPtr<MESSAGE_BOX_CONTROL> box;
  if (EFI_ERROR(MessageBoxCreate(box.Slot()))) return EFI_UNSUPPORTED;
  if (title != nullptr) SetBoxString(kStrProgressBoxTitle, title);
  if (text != nullptr) SetBoxString(kStrProgressBoxText, text);
  gProgressRecord.title_token = kStrProgressBoxTitle;
  gProgressRecord.text_token = kStrProgressBoxText;
  if (legend != nullptr) {
    box->legend = DuplicateString(legend);
    if (box->legend == nullptr) return EFI_OUT_OF_RESOURCES;
  }
  const CONTROL_RECORD header = MessageRecordHeader(&gProgressRecord);
  OBJECT_BASE* object = box.base();
  const EFI_STATUS status = object->methods->initialize(object, &header);
  if (EFI_ERROR(status)) return status;
  box->percentage = 0;
  SetType(object, kMessageBoxProgress);
  object->methods->draw(object);
  *box_out = box.Release();
  return EFI_SUCCESS;
}

EFI_STATUS UpdateProgressBox(MESSAGE_BOX_CONTROL* box, const CHAR16* text, UINTN percent,
                             POST_BOX_KEY* key_out) {
  box->percentage = percent;
  if (text != nullptr && box->message_opcode != nullptr) {
    const EFI_STRING_ID token = SetBoxString(gProgressUpdateToken, text);
    if (token != 0) {
      gProgressUpdateToken = token;
      box->message_opcode->prompt = token;
    }
  }
  auto* object = reinterpret_cast<OBJECT_BASE*>(box);
  object->methods->draw(object);
  TimerObjectPtr input;
  if (EFI_ERROR(input.Create())) return EFI_SUCCESS;
  if (!EFI_ERROR(input->methods->read_action(input.get())) && input->kind == kActionKindKey &&
      key_out != nullptr) {
    *key_out = {input->data.key.scan_code, input->data.key.unicode_char,
                input->data.key.shift_state};
  }
  return EFI_SUCCESS;
}

}  // namespace

EFI_STATUS DrawTextProgressBox(UINTN action, const CHAR16* title, const CHAR16* text,
                               const CHAR16* legend, UINTN percent, void** box,
                               POST_BOX_KEY* key_out) {
  switch (action) {
    case kProgressCreate:
      if (box == nullptr) return EFI_INVALID_PARAMETER;
      return CreateProgressBox(title, text, legend, box);
    case kProgressUpdate:
      if (box == nullptr || *box == nullptr) return EFI_UNSUPPORTED;
      return UpdateProgressBox(static_cast<MESSAGE_BOX_CONTROL*>(*box), text, percent, key_out);
    case kProgressClose:
      if (box == nullptr || *box == nullptr) return EFI_UNSUPPORTED;
      DestroyBox(static_cast<MESSAGE_BOX_CONTROL*>(*box));
      return EFI_SUCCESS;
    default:
      return EFI_SUCCESS;
  }
}

EFI_STATUS ShowTextInfoBox(const CHAR16* title, const CHAR16* text, UINTN seconds,
                           EFI_EVENT* timer) {
  if (title == nullptr || text == nullptr) return EFI_INVALID_PARAMETER;
  const EFI_STRING_ID title_token = SetBoxString(gInfoRecord.title_token, title);
  const EFI_STRING_ID text_token = SetBoxString(gInfoRecord.text_token, text);
  if (title_token == 0 || text_token == 0) return EFI_OUT_OF_RESOURCES;
  gInfoRecord.title_token = title_token;
  gInfoRecord.text_token = text_token;
  CloseInfoBox();

  TextObjectPtr<MESSAGE_BOX_CONTROL> box;
  EFI_STATUS status = MessageBoxCreate(box.Slot());
  if (EFI_ERROR(status)) return status;
  const CONTROL_RECORD header = MessageRecordHeader(&gInfoRecord);
  OBJECT_BASE* object = box.base();
  status = object->methods->initialize(object, &header);
  if (EFI_ERROR(status)) return status;
  SetType(object, kMessageBoxNoButtons);
  object->methods->draw(object);
  gInfoBox = box.Release();
  if (seconds == 0) return EFI_SUCCESS;
  status = CreateTimerEvent(&gInfoBoxTimer, InfoBoxTimeout, nullptr, TimerRelative,
                            seconds * kTimerUnitsPerSecond, TPL_CALLBACK);
  if (timer != nullptr) *timer = gInfoBoxTimer;
  return status;
}
