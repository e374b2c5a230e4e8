// The password dialog of a setup page's password control: the current password when one is
// installed, then the new one twice. It checks the entries and hands the new password to the
// engine; encoding, storing and comparing at boot are the engine's.
#pragma once

#include <cstdint>

#include "frontend/front_end_state.h"
#include "frontend/item_tree.h"

enum PasswordDialogRow : int32_t {
  kPasswordRootId = 24,
  kPasswordCurrentRowId = 29,
  kPasswordCurrentLabelId = 30,
  kPasswordCurrentId = 31,
  kPasswordNewId = 34,
  kPasswordConfirmId = 37,
  kPasswordOkId = 38,
  kPasswordCancelId = 39,
};

enum PasswordCheck : uint32_t {
  kPasswordAccepted = 1,
  kPasswordClear = 2,
  kPasswordInvalid = 3,
  kPasswordWrongCurrent = 4,
};

// Builds the dialog anew into gPasswordDialogTree (the previous tree is destroyed and freed).
void BuildPasswordDialog();
// Prepares the dialog for the password control whose item is `record`.
void EditStringControl(ITEM_NODE* tree, const ITEM_RECORD* record);
// A typed character, or Backspace (action 12), for the field whose item is `record`.
void EditPasswordField(ITEM_NODE* tree, ITEM_RECORD* record, CHAR16 character, uint32_t action);
// Checks the three fields and, when they pass, writes the new password. A PasswordCheck, or an
// error status when memory runs out.
UINTN CheckPasswordInput(ITEM_NODE* tree);
// Wipes and frees the typed texts.
void ClearPasswordFields(ITEM_NODE* tree);
// Whether the field's control has a password stored.
bool IsPasswordInstalled(const ITEM_RECORD* field);
// The control of the field records (the control the dialog is open for), or null.
const struct CONTROL_RECORD* PasswordDialogControl();

// Lets go of the control the dialog last edited, whose form tables a parse of its form set freed.
void ForgetPasswordControl();
// The confirm dialog's answers about the control the dialog is open for: clear its password
// (false when that failed and a question about it is shown instead), or open the dialog again
// with empty fields.
bool ClearInstalledPassword();
void ReopenPasswordDialog();

EFI_STATUS OnPasswordOk(ITEM_RECORD* record, INTN argument);
EFI_STATUS OnPasswordCancel(ITEM_RECORD* record, INTN argument);
