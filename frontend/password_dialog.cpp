#include "frontend/password_dialog.h"

#include <cstring>

#include "browser/engine/control_callbacks.h"
#include "browser/engine/ifr_accessors.h"
#include "browser/engine/password_record.h"
#include "browser/lib/pool.h"
#include "browser/lib/secret_buffer.h"
#include "browser/string_tokens.h"
#include "browser/variables/drive_security.h"
#include "browser/variables/page_controls.h"
#include "browser/variables/setup_slots.h"
#include "browser/variables/setup_value.h"
#include "frontend/confirm_dialog.h"
#include "frontend/dialog_look.h"
#include "frontend/exit_actions.h"
#include "frontend/node_refresh.h"
#include "frontend/node_widgets.h"
#include "frontend/string_tokens.h"
#include "frontend/window_stack.h"
#include "frontend/window_tree_reuse.h"
#include "gui/framework/setup_value_text.h"
#include "gui/framework/widget.h"
#include "post/security/hdd_security.h"
#include "post/string_tokens.h"

namespace {

constexpr uint32_t kCodePasswordField = 0x10141;
constexpr uint32_t kActionBackspace = 12;
// SubmitHddPasswordControl's mode that also tries the password on the drive.
constexpr uint8_t kTryOnDrive = 1;
constexpr int32_t kEditKindTextLimits = 201;

enum PasswordRow : uint32_t {
  kShadeId = 25,
  kBandId = 26,
  kTitleId = 27,
  kRowsId = 28,
  kNewRowId = 32,
  kNewLabelId = 33,
  kConfirmRowId = 35,
  kConfirmLabelId = 36,
  kViewBase = 0x5000,  // view ids: kViewBase + own id
};

constexpr uint32_t View(uint32_t own_id) { return kViewBase + own_id; }

constexpr WINDOW_CONTROL_ROW kPasswordRows[] = {
    {nullptr, 0, 0, kWidgetDialogContainer, 0, kPasswordRootId, View(kPasswordRootId)},
    {nullptr, 0, 0, kWidgetImage, kPasswordRootId, kShadeId, View(kShadeId)},
    {nullptr, 0, 0, kWidgetImage, kPasswordRootId, kBandId, View(kBandId)},
    {nullptr, kStrEnterPassword, kValueText, kWidgetLabel, kPasswordRootId, kTitleId,
     View(kTitleId)},
    {nullptr, 0, 0, kWidgetVerticalList, kPasswordRootId, kRowsId, View(kRowsId)},
    {nullptr, 0, 0, kWidgetFlow, kRowsId, kPasswordCurrentRowId, View(kPasswordCurrentRowId)},
    {nullptr, kStrEnterCurrentPassword, kValueText, kWidgetLabel, kPasswordCurrentRowId,
     kPasswordCurrentLabelId, View(kPasswordCurrentLabelId)},
    {nullptr, 0, kValueEntryText, kWidgetEditBox, kPasswordCurrentRowId, kPasswordCurrentId,
     View(kPasswordCurrentId)},
    {nullptr, 0, 0, kWidgetFlow, kRowsId, kNewRowId, View(kNewRowId)},
    {nullptr, kStrCreateNewPassword, kValueText, kWidgetLabel, kNewRowId, kNewLabelId,
     View(kNewLabelId)},
    {nullptr, 0, kValueEntryText, kWidgetEditBox, kNewRowId, kPasswordNewId, View(kPasswordNewId)},
    {nullptr, 0, 0, kWidgetFlow, kRowsId, kConfirmRowId, View(kConfirmRowId)},
    {nullptr, kStrConfirmNewPassword, kValueText, kWidgetLabel, kConfirmRowId, kConfirmLabelId,
     View(kConfirmLabelId)},
    {nullptr, 0, kValueEntryText, kWidgetEditBox, kConfirmRowId, kPasswordConfirmId,
     View(kPasswordConfirmId)},
    {OnPasswordOk, kStrButtonOk, kValueText, kWidgetButton, kPasswordRootId, kPasswordOkId,
     View(kPasswordOkId)},
    {OnPasswordCancel, kStrButtonCancel, kValueText, kWidgetButton, kPasswordRootId,
     kPasswordCancelId, View(kPasswordCancelId)},
};

constexpr int32_t kBandHeight = 350;
constexpr int32_t kRowsX = 200;
constexpr int32_t kRowsY = 296;
constexpr int32_t kRowWidth = 624;
constexpr int32_t kRowHeight = 48;
constexpr int32_t kLabelWidth = 280;
constexpr int32_t kFieldWidth = 280;
constexpr int32_t kFieldHeight = 30;
constexpr int32_t kButtonY = 526;
constexpr int32_t kButtonWidth = 100;
constexpr int32_t kButtonHeight = 36;

constexpr auto kPasswordLayout = dialog_look::Join(
    dialog_look::Root(View(kPasswordRootId)), dialog_look::Shade(View(kShadeId)),
    dialog_look::Band(View(kBandId), kBandHeight),
    dialog_look::Title(View(kTitleId), kRowsX, 244, 600),
    dialog_look::Frame(View(kRowsId), kRowsX, kRowsY, kRowWidth, 3 * kRowHeight),
    dialog_look::Frame(View(kPasswordCurrentRowId), 0, 0, kRowWidth, kRowHeight),
    dialog_look::FieldPrompt(View(kPasswordCurrentLabelId), kLabelWidth, kFieldHeight),
    dialog_look::Field(View(kPasswordCurrentId), 0, 0, kFieldWidth, kFieldHeight),
    dialog_look::Frame(View(kNewRowId), 0, 0, kRowWidth, kRowHeight),
    dialog_look::FieldPrompt(View(kNewLabelId), kLabelWidth, kFieldHeight),
    dialog_look::Field(View(kPasswordNewId), 0, 0, kFieldWidth, kFieldHeight),
    dialog_look::Frame(View(kConfirmRowId), 0, 0, kRowWidth, kRowHeight),
    dialog_look::FieldPrompt(View(kConfirmLabelId), kLabelWidth, kFieldHeight),
    dialog_look::Field(View(kPasswordConfirmId), 0, 0, kFieldWidth, kFieldHeight),
    dialog_look::Button(View(kPasswordOkId), 500, kButtonY, kButtonWidth, kButtonHeight),
    dialog_look::Button(View(kPasswordCancelId), 636, kButtonY, kButtonWidth, kButtonHeight),
    dialog_look::End());

uint32_t PasswordRowCode(const WINDOW_CONTROL_ROW& row) {
  if (row.type_code == kWidgetEditBox) return kCodePasswordField;
  return row.token != 0 ? kCodeTokenText : 0;
}

enum Field : int { kCurrent = 0, kNew = 1, kConfirm = 2, kFieldCount = 3 };
constexpr int32_t kFieldIds[kFieldCount] = {kPasswordCurrentId, kPasswordNewId, kPasswordConfirmId};

// The password control the dialog is open for, its item as the page had it, and what was typed.
ITEM_RECORD gControlItem = {};
bool gHasControl = false;
bool gCurrentRequired = false;
SecretBuffer gTyped[kFieldCount];

const CONTROL_RECORD* Control() {
  if (!gHasControl || gControlItem.kind != kItemSetup) return nullptr;
  return static_cast<const CONTROL_RECORD*>(gControlItem.data);
}

const uint8_t* ControlOpcode(const CONTROL_RECORD* control) {
  return control != nullptr ? QuestionOpcode(control) : nullptr;
}

// The stored width in bytes and the size limits in characters.
UINTN StorageWidth(const CONTROL_RECORD* control) {
  return GetStorageWidth(ControlOpcode(control));
}
UINTN MaximumChars(const CONTROL_RECORD* control) {
  const UINTN by_width = StorageWidth(control) / sizeof(CHAR16);
  const UINTN maximum = static_cast<UINTN>(GetMaximum(ControlOpcode(control)));
  return maximum < by_width ? maximum : by_width;
}

UINTN TypedLength(int field) {
  const CHAR16* text = gTyped[field].Text();
  if (text == nullptr) return 0;
  UINTN length = 0;
  const UINTN capacity = gTyped[field].Size() / sizeof(CHAR16);
  while (length < capacity && text[length] != 0) ++length;
  return length;
}

int FieldOf(ITEM_NODE* tree, const ITEM_RECORD* record) {
  for (int field = 0; field < kFieldCount; ++field) {
    ITEM_NODE* node = FindNodeByOwnId(tree, kFieldIds[field]);
    if (node != nullptr && node->record == record) return field;
  }
  return -1;
}

bool IsSetupOrDrivePassword(const CONTROL_RECORD* control) {
  return control->variable_slot == kPasswordSlot || control->variable_slot == kDriveSecuritySlot;
}

void UpperCaseAscii(CHAR16* text, UINTN length) {
  for (UINTN i = 0; i < length; ++i) {
    if (text[i] >= u'a' && text[i] <= u'z') text[i] = static_cast<CHAR16>(text[i] - u'a' + u'A');
  }
}

// The access-restricted password controls keep their text encoded.
bool IsSystemAccessControl(const CONTROL_RECORD* control) {
  return IsEncodedPasswordControl(control);
}

// The value to store for `text`: the text itself in a zeroed buffer of the storage width, or
// its encoded copy for a control that stores encoded passwords.
PoolPtr<uint8_t> StoredForm(const CONTROL_RECORD* control, CHAR16* text) {
  const UINTN width = StorageWidth(control);
  if (IsSystemAccessControl(control) && text != nullptr && text[0] != 0) {
    return PoolPtr<uint8_t>(reinterpret_cast<uint8_t*>(CopyAndEncodePassword(text, width)));
  }
  PoolPtr<uint8_t> value = AllocateZeroedPool<uint8_t>(width + sizeof(CHAR16));
  if (value == nullptr || text == nullptr) return value;
  UINTN length = 0;
  while (text[length] != 0 && (length + 1) * sizeof(CHAR16) <= width) ++length;
  std::memcpy(value.get(), text, length * sizeof(CHAR16));
  return value;
}

bool MatchesStored(const CONTROL_RECORD* control, CHAR16* typed) {
  const UINTN width = StorageWidth(control);
  PoolPtr<uint8_t> stored = AllocateZeroedPool<uint8_t>(width + sizeof(CHAR16));
  PoolPtr<uint8_t> candidate = StoredForm(control, typed);
  if (stored == nullptr || candidate == nullptr) return false;
  GetSetupValue(control->variable_slot, GetVariableOffset(control), width, stored.get(), false);
  const bool equal = std::memcmp(stored.get(), candidate.get(), width) == 0;
  WipeMemory(stored.get(), width);
  WipeMemory(candidate.get(), width);
  return equal;
}

bool IsDrivePassword(const CONTROL_RECORD* control) {
  return control->variable_slot == kDriveSecuritySlot;
}

// Hands the new value to the engine; the owner's callback hears of it. A drive's password goes
// to the drive; only a question that is no drive's keeps the text in its variable.
EFI_STATUS StorePassword(const CONTROL_RECORD* control, CHAR16* text) {
  SetPendingStringValue(control, text);
  SaveControlOldValue(control);
  const EFI_STATUS drive = ChangeHddPasswordControl(control, text);
  if (drive != EFI_UNSUPPORTED && EFI_ERROR(drive)) return drive;
  if (drive == EFI_UNSUPPORTED) {
    PoolPtr<uint8_t> value = StoredForm(control, text);
    if (value == nullptr) return EFI_OUT_OF_RESOURCES;
    const UINTN width = StorageWidth(control);
    const EFI_STATUS status =
        SetSetupValue(control->variable_slot, GetVariableOffset(control), width, value.get());
    WipeMemory(value.get(), width);
    if (EFI_ERROR(status)) return status;
  }
  if (IsDrivePassword(control)) RefreshHddSecurityStatus();
  if ((control->flags & kControlInteractive) != 0) {
    ProcessControlCallback(control, control->question_id, 0, kCallbackChanging);
  }
  return EFI_SUCCESS;
}

bool WithinLimits(const CONTROL_RECORD* control, UINTN length) {
  const UINTN minimum = static_cast<UINTN>(GetMinimum(ControlOpcode(control)));
  return length >= minimum && length <= MaximumChars(control);
}

bool SameText(int first, int second) {
  const UINTN length = TypedLength(first);
  if (length != TypedLength(second)) return false;
  return length == 0 ||
         std::memcmp(gTyped[first].Data(), gTyped[second].Data(), length * sizeof(CHAR16)) == 0;
}

UINTN CheckTyped(const CONTROL_RECORD* control) {
  static CHAR16 empty[1] = {0};
  CHAR16* confirm = gTyped[kConfirm].Text() != nullptr ? gTyped[kConfirm].Text() : empty;
  const bool lengths_ok = WithinLimits(control, TypedLength(kNew)) &&
                          WithinLimits(control, TypedLength(kConfirm)) && SameText(kNew, kConfirm);
  if (TypedLength(kCurrent) != 0) {
    // A drive checks its own password.
    const bool matches =
        IsDrivePassword(control)
            ? SubmitHddPasswordControl(control, gTyped[kCurrent].Text(), kTryOnDrive) == EFI_SUCCESS
            : MatchesStored(control, gTyped[kCurrent].Text());
    if (!matches) return kPasswordWrongCurrent;
    if (!IsDrivePassword(control) && TypedLength(kNew) == 0 && TypedLength(kConfirm) == 0) {
      return kPasswordClear;
    }
    if (!lengths_ok) return kPasswordInvalid;
  } else if (gCurrentRequired || !lengths_ok) {
    return kPasswordInvalid;
  }
  const EFI_STATUS status = StorePassword(control, confirm);
  return EFI_ERROR(status) ? status : kPasswordAccepted;
}

// The drive or the store refused the new value: the user learns that nothing changed, and a
// retry opens the dialog afresh for the same control.
void AskNotChanged() {
  AskConfirm(OwnMessage(kStrErrorTitle, kStrPasswordNotChanged), kActionRetryPassword);
}

void HideCurrentRow(ITEM_NODE* tree) {
  for (int32_t id : {kPasswordCurrentRowId, kPasswordCurrentLabelId, kPasswordCurrentId}) {
    ITEM_NODE* node = FindNodeByOwnId(tree, id);
    if (node == nullptr) continue;
    node->update_level = kUpdateNone;
    if (node->widget != nullptr) node->widget->SetState(kWidgetHidden);
  }
}

}  // namespace

void BuildPasswordDialog() {
  DiscardWindowTree(&gPasswordDialogTree);
  const WINDOW_TABLE table = {kPasswordRows, std::size(kPasswordRows), kPasswordLayout.data()};
  gPasswordDialogTree = BuildWindowTree(table, {kCodePasswordRoot, false, PasswordRowCode});
  if (gPasswordDialogTree == nullptr) return;
  for (int32_t id : kFieldIds) {
    if (ITEM_NODE* field = FindNodeByOwnId(gPasswordDialogTree, id)) {
      field->callback_flag = 1;
      field->control_data_kind = kEditKindTextLimits;
    }
  }
}

namespace {

void MarkTree(ITEM_NODE* node) {
  for (; node != nullptr; node = node->next) {
    RaiseUpdateLevel(node, kUpdateLayout);
    MarkTree(node->first_child);
  }
}

}  // namespace

void EditStringControl(ITEM_NODE* tree, const ITEM_RECORD* record) {
  if (tree == nullptr || record == nullptr || record == kNoRecord) return;
  if (record != &gControlItem) {
    gControlItem = *record;
    // The page's record keeps its own text and options.
    gControlItem.text = nullptr;
    gControlItem.text_size = 0;
    gControlItem.option_list = nullptr;
  }
  gHasControl = true;
  gCurrentRequired = false;
  for (SecretBuffer& typed : gTyped) typed.Release();
  RaiseUpdateLevel(tree, kUpdateLayout);
  MarkTree(tree->first_child);
  for (int32_t id : kFieldIds) {
    ITEM_NODE* field = FindNodeByOwnId(tree, id);
    if (field == nullptr || field->record == nullptr || field->record == kNoRecord) continue;
    FreeAndNull(&field->record->text);
    *field->record = gControlItem;
    field->record->code = kCodeControlValue;
  }
  ITEM_NODE* current = FindNodeByOwnId(tree, kPasswordCurrentId);
  const CONTROL_RECORD* control = Control();
  // A drive with its security on asks for the password it holds.
  if (control != nullptr && IsDrivePassword(control)) {
    gCurrentRequired =
        current != nullptr && SubmitHddPasswordControl(control, nullptr, 0) == EFI_SUCCESS;
  } else {
    gCurrentRequired = current != nullptr && IsPasswordInstalled(current->record);
  }
  if (!gCurrentRequired) HideCurrentRow(tree);
}

void EditPasswordField(ITEM_NODE* tree, ITEM_RECORD* record, CHAR16 character, uint32_t action) {
  const CONTROL_RECORD* control = Control();
  const int field = FieldOf(tree, record);
  if (control == nullptr || field < 0 ||
      (control->control_type & kControlTypeMask) != kControlPassword) {
    return;
  }
  SecretBuffer& typed = gTyped[field];
  const UINTN length = TypedLength(field);
  if (action == kActionBackspace) {
    if (length != 0) typed.Text()[length - 1] = 0;
    return;
  }
  // A character past the maximum is refused; the text always keeps its terminator.
  if (length >= MaximumChars(control)) return;
  if (typed.Data() == nullptr && !typed.Allocate(StorageWidth(control) + sizeof(CHAR16))) return;
  typed.Text()[length] = character;
  typed.Text()[length + 1] = 0;
}

UINTN CheckPasswordInput(ITEM_NODE* tree) {
  const CONTROL_RECORD* control = Control();
  if (tree == nullptr || control == nullptr) return EFI_NOT_READY;
  if (IsSetupOrDrivePassword(control)) {
    for (int field = 0; field < kFieldCount; ++field) {
      if (gTyped[field].Text() != nullptr) UpperCaseAscii(gTyped[field].Text(), TypedLength(field));
    }
  }
  const UINTN result = CheckTyped(control);
  for (SecretBuffer& typed : gTyped) typed.Release();
  gCurrentRequired = false;
  return result;
}

void ClearPasswordFields(ITEM_NODE* tree) {
  for (SecretBuffer& typed : gTyped) typed.Release();
  if (tree == nullptr) return;
  for (int32_t id : kFieldIds) {
    ITEM_NODE* field = FindNodeByOwnId(tree, id);
    if (field != nullptr) RaiseUpdateLevel(field, kUpdateValue);
  }
  // The boxes take their empty value at once: they wipe what they held, and the dialog that
  // stays behind the page keeps no typed text.
  ApplyNodeUpdates(tree);
}

bool IsPasswordInstalled(const ITEM_RECORD* field) {
  if (field == nullptr || field == kNoRecord || field->kind != kItemSetup) return false;
  const auto* control = static_cast<const CONTROL_RECORD*>(field->data);
  const uint8_t* op = ControlOpcode(control);
  if (op == nullptr) return false;
  const UINTN bytes = 2 * static_cast<UINTN>(GetMaximum(op)) * sizeof(CHAR16);
  SecretBuffer stored;
  if (bytes == 0 || !stored.Allocate(bytes + sizeof(CHAR16))) return false;
  GetSetupValue(control->variable_slot, GetVariableOffset(control), bytes, stored.Data(), false);
  return stored.Text()[0] != 0;
}

const CONTROL_RECORD* PasswordDialogControl() { return Control(); }

bool ClearInstalledPassword() {
  const CONTROL_RECORD* control = Control();
  if (control == nullptr) return true;
  CHAR16 empty[1] = {0};
  if (!EFI_ERROR(StorePassword(control, empty))) return true;
  AskNotChanged();
  return false;
}

void ForgetPasswordControl() {
  for (SecretBuffer& typed : gTyped) typed.Release();
  gControlItem = {};
  gHasControl = false;
  gCurrentRequired = false;
  // The fields' records still point at the control: the dialog is built again without one, and
  // gets its widgets when it is next opened.
  BuildPasswordDialog();
}

void ReopenPasswordDialog() {
  if (!gHasControl) return;
  BuildPasswordDialog();
  if (gPasswordDialogTree == nullptr) return;
  CreateNodeWidgets(gPasswordDialogTree);
  BindOrRefreshNodeTree(gPasswordDialogTree, kBind);
  EditStringControl(gPasswordDialogTree, &gControlItem);
  ShowNodeTree(gPasswordDialogTree, gPasswordDialogTree->record);
}

EFI_STATUS OnPasswordOk(ITEM_RECORD* record, INTN) {
  if (record == kNoRecord) return EFI_SUCCESS;
  const UINTN result = CheckPasswordInput(gPasswordDialogTree);
  ClearPasswordFields(gPasswordDialogTree);
  switch (result) {
    case kPasswordAccepted:
      if (ReturnWindow() != nullptr && ReturnWindow()->first_child != nullptr) {
        RefreshNodeValues(ReturnWindow()->first_child);
      }
      ShowReturnTree();
      break;
    case kPasswordClear:
      AskConfirm(exit_questions::kClearOldPassword, kActionClearPassword);
      break;
    case kPasswordInvalid:
      AskConfirm(exit_questions::kInvalidPassword, kActionRetryPassword);
      break;
    case kPasswordWrongCurrent:
      AskConfirm(exit_questions::kInvalidCurrentPassword, kActionRetryPassword);
      break;
    default:
      // Memory ran out or the new password was refused.
      if (EFI_ERROR(result)) AskNotChanged();
      break;
  }
  return EFI_SUCCESS;
}

EFI_STATUS OnPasswordCancel(ITEM_RECORD* record, INTN) {
  if (record == kNoRecord) return EFI_SUCCESS;
  ClearPasswordFields(gPasswordDialogTree);
  ShowReturnTree();
  return EFI_SUCCESS;
}
