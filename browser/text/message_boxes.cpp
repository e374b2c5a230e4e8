// The modal message boxes of the POST-manager operations.
#include <cstring>

#include "browser/engine/shift_state.h"
#include "browser/lib/firmware_services.h"
#include "browser/lib/wide_string.h"
#include "browser/text/box_strings.h"
#include "browser/text/control_callback_data.h"
#include "browser/text/screen_buffer.h"
#include "browser/text/text_boxes.h"
#include "browser/text/text_input.h"

namespace {

constexpr uint32_t kStyleColourBits = ~static_cast<uint32_t>(kStyleClearScreen);

MESSAGE_RECORD gMessageRecord = {0, 0, 0, kOwnPackageHandle, 0, {}};
MESSAGE_RECORD gMessageBoxRecord = {0, 0, 0, kOwnPackageHandle, 0, {}};
CONTROL_CALLBACK_DATA gChoiceData = {kCallbackMessageChoice, 16, 0, 0, kNoButtonChosen, 0, nullptr};

bool StoreTexts(MESSAGE_RECORD* record, const CHAR16* title, const CHAR16* text) {
  const EFI_STRING_ID title_token = SetBoxString(record->title_token, title);
  const EFI_STRING_ID text_token = SetBoxString(record->text_token, text);
  if (title_token == 0 || text_token == 0) return false;
  record->title_token = title_token;
  record->text_token = text_token;
  return true;
}

bool MatchesKey(const POST_BOX_KEY& accepted, const KEY_CODE_DATA& key) {
  return accepted.scan_code == key.scan_code && accepted.unicode_char == key.unicode_char &&
         MatchShiftState(key.shift_state, accepted.shift_state);
}

}  // namespace

EFI_STATUS ShowTextMessage(const CHAR16* title, const CHAR16* text, uint8_t type, uint8_t* choice) {
  if (title == nullptr || text == nullptr) return EFI_INVALID_PARAMETER;
  if (!StoreTexts(&gMessageRecord, title, text)) return EFI_OUT_OF_RESOURCES;
  TextInputScope input;
  if (EFI_ERROR(input.status())) return input.status();
  const uint8_t chosen = RunMessageBox(&gMessageRecord, type);
  if (choice != nullptr) *choice = chosen;
  return EFI_SUCCESS;
}

EFI_STATUS ShowTextMessageBox(const CHAR16* title, const CHAR16* text, const CHAR16* legend,
                              UINTN style, uint8_t type, const uint16_t* options,
                              UINTN option_count, const POST_BOX_KEY* keys, UINTN key_count,
                              UINTN* choice, POST_BOX_KEY* key_out) {
  if (gSystemTable == nullptr || gSystemTable->con_out == nullptr) return EFI_NOT_READY;
  const uint8_t box_type = type & kMessageBoxTypeMask;
  if (title == nullptr || text == nullptr ||
      (box_type == kMessageBoxCustom && options == nullptr) ||
      (option_count != 0 && options == nullptr) || (key_count != 0 && keys == nullptr)) {
    return EFI_INVALID_PARAMETER;
  }
  if (box_type == kMessageBoxCustom && option_count > kMaxCustomOptions) return EFI_UNSUPPORTED;
  if (!StoreTexts(&gMessageBoxRecord, title, text)) return EFI_OUT_OF_RESOURCES;
  TextInputScope input;
  if (EFI_ERROR(input.status())) return input.status();

  TextObjectPtr<MESSAGE_BOX_CONTROL> box;
  EFI_STATUS status = MessageBoxCreate(box.Slot());
  if (EFI_ERROR(status)) return status;
  box->style = static_cast<uint32_t>(style) & kStyleColourBits;
  if (legend != nullptr) {
    box->legend = DuplicateString(legend);
    if (box->legend == nullptr) return EFI_OUT_OF_RESOURCES;
  }
  if (option_count != 0) {
    box->option_tokens = static_cast<uint16_t*>(AllocZeroedBuffer(option_count * sizeof(uint16_t)));
    if (box->option_tokens == nullptr) return EFI_OUT_OF_RESOURCES;
    std::memcpy(box->option_tokens, options, option_count * sizeof(uint16_t));
    box->option_count = static_cast<uint16_t>(option_count);
  }
  const CONTROL_RECORD header = MessageRecordHeader(&gMessageBoxRecord);
  OBJECT_BASE* object = box.base();
  status = object->methods->initialize(object, &header);
  if (EFI_ERROR(status)) return status;
  SetType(object, type);
  gMessageBoxChoice = kNoButtonChosen;
  object->methods->set_callback(object, nullptr, OnMessageBoxChoice, &gChoiceData);
  if ((style & kStyleClearScreen) != 0) ClearTextScreen();

  TIMER_OBJECT* action = gTextInput;
  while (gMessageBoxChoice == kNoButtonChosen) {
    if (action->kind != kActionKindNone) action->methods->clear_action(action);
    object->methods->draw(object);
    status = action->methods->read_action(action);
    if (status == EFI_NOT_READY) continue;
    if (EFI_ERROR(status)) return status;  // without keys nobody can answer the box
    object->methods->handle_action(object, action);
    FlushScreenBuffer();
    if (action->kind != kActionKindKey) continue;
    if (key_count != 0) {
      for (UINTN i = 0; i < key_count; ++i) {
        if (!MatchesKey(keys[i], action->data.key)) continue;
        if (key_out != nullptr) {
          *key_out = {action->data.key.scan_code, action->data.key.unicode_char,
                      action->data.key.shift_state};
        }
        return EFI_SUCCESS;
      }
    } else if (box_type == kMessageBoxNoButtons) {
      break;  // any key ends a box without buttons
    }
  }
  if (choice != nullptr && gMessageBoxChoice != kNoButtonChosen) *choice = gMessageBoxChoice;
  return EFI_SUCCESS;
}
