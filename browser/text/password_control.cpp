#include "browser/text/password_control.h"

#include <cstring>

#include "browser/engine/control_callbacks.h"
#include "browser/engine/hii_string.h"
#include "browser/engine/ifr_accessors.h"
#include "browser/engine/password_record.h"
#include "browser/lib/secret_buffer.h"
#include "browser/lib/wide_string.h"
#include "browser/string_tokens.h"
#include "browser/text/application_object.h"
#include "browser/text/message_box_control.h"
#include "browser/text/popup_text_edit.h"
#include "browser/text/text_colours.h"
#include "browser/text/text_opcodes.h"
#include "browser/variables/drive_security.h"
#include "browser/variables/setup_slots.h"
#include "browser/variables/setup_value.h"

namespace {

constexpr uint8_t kFirstButton = 0;

PASSWORD_CONTROL* AsPassword(OBJECT_BASE* object) {
  return reinterpret_cast<PASSWORD_CONTROL*>(object);
}

UINTN MaximumCharacters(const CONTROL_BASE* control) {
  return static_cast<UINTN>(GetMaximum(RecordOpcode(control)));
}

bool IsCaseFolded(UINTN slot) { return slot == kPasswordSlot || slot == kDriveSecuritySlot; }

void UpperCaseAscii(CHAR16* text, UINTN characters) {
  for (UINTN i = 0; text != nullptr && i < characters && text[i] != 0; ++i) {
    if (text[i] >= u'a' && text[i] <= u'z') text[i] = static_cast<CHAR16>(text[i] - u'a' + u'A');
  }
}

void ShowMessage(uint16_t title, uint16_t text, uint8_t type, uint8_t* choice = nullptr) {
  MESSAGE_RECORD message = {};
  message.title_token = title;
  message.text_token = text;
  message.hii_handle = kOwnPackageHandle;
  const uint8_t chosen = RunMessageBox(&message, type);
  if (choice != nullptr) *choice = chosen;
}

// Asks for a text in a popup titled with one of the driver's own strings. False on Esc.
bool Ask(const CONTROL_BASE* control, uint16_t title, CHAR16** text) {
  CONTROL_BASE titled = *control;
  const uint8_t max_size = static_cast<uint8_t>(MaximumCharacters(control));
  TEXT_STRING_OPCODE op = MakeStringOpcode(title, max_size);
  titled.record.question_opcode = reinterpret_cast<uint64_t>(&op);
  titled.record.hii_handle = reinterpret_cast<uint64_t>(gEngineHiiHandle);
  titled.record.control_type = kControlPassword;
  WipeAndFreeString(text);
  *text = DuplicateString(u"");
  if (*text == nullptr) return false;
  return !EFI_ERROR(EditTextInPopup(&titled.object, max_size, text));
}

bool IsPasswordStored(const CONTROL_BASE* control) {
  return IsPasswordControlSet(&control->object);
}

// Every text the entry obtained, wiped on the way out.
struct ENTRY_TEXTS {
  CHAR16* current = nullptr;
  CHAR16* typed = nullptr;
  CHAR16* confirmation = nullptr;
  ~ENTRY_TEXTS() {
    WipeAndFreeString(&current);
    WipeAndFreeString(&typed);
    WipeAndFreeString(&confirmation);
  }
};

EFI_STATUS RunPasswordEntry(OBJECT_BASE* object) {
  PASSWORD_CONTROL* password = AsPassword(object);
  CONTROL_BASE& control = password->control;
  const UINTN slot = control.record.variable_slot;
  const UINTN maximum = MaximumCharacters(&control);
  ENTRY_TEXTS texts;
  control.active = 1;

  bool skip_current = false;
  if (slot == kDriveSecuritySlot) {
    // A drive password is checked by the drive-security page, not against the store.
    skip_current = !EFI_ERROR(gDriveSecurityServices->submit_password(&control.record, nullptr, 0));
  }
  if (!skip_current && IsPasswordStored(&control)) {
    if (!Ask(&control, kStrEnterCurrentPassword, &texts.current)) {
      control.active = 0;
      return EFI_SUCCESS;
    }
    if (!VerifyStoredPassword(&control, texts.current)) {
      ShowMessage(kStrErrorTitle, kStrInvalidPassword, kMessageBoxOk);
      control.active = 0;
      return EFI_SUCCESS;
    }
  }
  bool confirmed = false;
  for (;;) {
    if (!Ask(&control, kStrCreateNewPassword, &texts.typed)) {
      control.active = 0;
      return EFI_SUCCESS;
    }
    if (IsCaseFolded(slot)) UpperCaseAscii(texts.typed, maximum);
    const UINTN length = WideLength(texts.typed);
    if (slot != kDriveSecuritySlot && length == 0 && IsPasswordStored(&control)) {
      uint8_t choice = kFirstButton;
      ShowMessage(kStrWarningTitle, kStrClearOldPassword, kMessageBoxOkCancel, &choice);
      if (choice == kFirstButton) {
        confirmed = true;  // the empty password is its own confirmation
        break;
      }
      continue;
    }
    if (slot != kDriveSecuritySlot) {
      if (length != 0 && (length < GetMinimum(RecordOpcode(&control)) || length > maximum)) {
        ShowMessage(kStrErrorTitle, kStrInvalidInputRange, kMessageBoxOk);
        control.active = 0;
        return EFI_SUCCESS;
      }
      if (length == 0) {
        ShowMessage(kStrErrorTitle, kStrInvalidPassword, kMessageBoxOk);
        control.active = 0;
        return EFI_SUCCESS;
      }
    }
    break;
  }
  if (!confirmed) {
    if (!Ask(&control, kStrConfirmNewPassword, &texts.confirmation)) {
      control.active = 0;
      return EFI_SUCCESS;
    }
    if (IsCaseFolded(slot)) UpperCaseAscii(texts.confirmation, maximum);
    if (CompareStringN(texts.typed, texts.confirmation, maximum + 1) != 0) {
      ShowMessage(kStrErrorTitle, kStrInvalidPassword, kMessageBoxOk);
      control.active = 0;
      return EFI_SUCCESS;
    }
  }
  WipeAndFreeString(&password->accepted);
  password->accepted = DuplicateString(texts.typed);
  const CONTROL_RECORD record = control.record;
  if (object->callback != nullptr) {
    // The report names the question's whole field, so the text goes in a buffer of that size.
    SecretBuffer field;
    if (!field.Allocate((maximum + 1) * sizeof(CHAR16))) {
      control.active = 0;
      return EFI_OUT_OF_RESOURCES;
    }
    for (UINTN i = 0; i < maximum && texts.typed[i] != 0; ++i) field.Text()[i] = texts.typed[i];
    SetPendingStringValue(&record, field.Text());
    SaveControlOldValue(&record);
    ReportControlChange(&control, kCallbackPassword, static_cast<uint32_t>(slot),
                        GetVariableOffset(&record), static_cast<uint32_t>(2 * maximum),
                        field.Data());
    gDriveSecurityServices->refresh_status();
  }
  if ((record.flags & kControlInteractive) != 0) {
    ProcessControlCallback(&record, record.question_id, 0, kCallbackChanging);
    OBJECT_BASE* again =
        FindCurrentPageControl(record.hii_handle, kControlPassword, record.question_id);
    if (again == nullptr) return EFI_SUCCESS;
    AsControl(again)->active = 0;
    return EFI_SUCCESS;
  }
  control.active = 0;
  return EFI_SUCCESS;
}

EFI_STATUS PasswordDestroy(OBJECT_BASE* object, bool free) {
  WipeAndFreeString(&AsPassword(object)->accepted);
  return ControlDestroy(object, free);
}

EFI_STATUS PasswordInitialize(OBJECT_BASE* object, const CONTROL_RECORD* record) {
  const EFI_STATUS status = ControlInitialize(object, record);
  if (EFI_ERROR(status)) return status;
  PASSWORD_CONTROL* password = AsPassword(object);
  InitPromptColours(&password->control, &password->selected_foreground,
                    &password->selected_background);
  password->control.record.help_token = GetHelpToken(RecordOpcode(&password->control));
  return EFI_SUCCESS;
}

EFI_STATUS PasswordDraw(OBJECT_BASE* object) {
  PASSWORD_CONTROL* password = AsPassword(object);
  return DrawPromptControl(&password->control, password->selected_foreground,
                           password->selected_background, false);
}

EFI_STATUS PasswordHandleAction(OBJECT_BASE* object, TIMER_OBJECT* action) {
  PASSWORD_CONTROL* password = AsPassword(object);
  if (action == nullptr || action->kind == kActionKindTicks) return EFI_UNSUPPORTED;
  ControlCondition(&password->control);
  if (ControlAction(&password->control, action) != kActionSelect) return EFI_UNSUPPORTED;
  return RunPasswordEntry(object);
}

EFI_STATUS PasswordGetHeight(OBJECT_BASE* object, const FRAME_LAYOUT* frame, uint16_t* lines) {
  const PoolPtr<CHAR16> prompt(ControlPromptText(AsControl(object)));
  if (prompt == nullptr) return EFI_OUT_OF_RESOURCES;
  return PromptControlHeight(object, frame, lines);
}

}  // namespace

bool VerifyStoredPassword(const CONTROL_BASE* control, const CHAR16* typed) {
  const UINTN maximum = MaximumCharacters(control);
  const UINTN bytes = 2 * maximum;
  const UINTN slot = control->record.variable_slot;
  SecretBuffer stored;
  SecretBuffer entered;
  if (!stored.Allocate(bytes + sizeof(CHAR16)) || !entered.Allocate(bytes + sizeof(CHAR16))) {
    return false;
  }
  GetSetupValue(slot, GetVariableOffset(&control->record), bytes, stored.Data(), false);
  CHAR16* copy = reinterpret_cast<CHAR16*>(entered.Data());
  for (UINTN i = 0; typed != nullptr && typed[i] != 0 && i < maximum; ++i) copy[i] = typed[i];
  if (IsCaseFolded(slot)) UpperCaseAscii(copy, maximum);
  if (IsEncodedPasswordControl(&control->record)) EncodePassword(copy, bytes);
  return std::memcmp(stored.Data(), entered.Data(), bytes) == 0;
}

const CONTROL_METHODS gPasswordControlMethods = {
    {PasswordCreate, PasswordDestroy, PasswordInitialize, PasswordDraw, PasswordHandleAction,
     ObjectSetCallback},
    PageControlSetFocus,
    ControlSetPosition,
    ControlSetDimensions,
    ControlSetAttributes,
    PasswordGetHeight,
};

EFI_STATUS PasswordCreate(OBJECT_BASE** object) {
  return CreateTextObject(object, sizeof(PASSWORD_CONTROL), ControlCreate,
                          &gPasswordControlMethods);
}
