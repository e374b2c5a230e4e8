// The one dialog that asks every question of the front end: a title, a question and two buttons
// (Ok and Cancel unless a message box relabels them). Whoever opens it fills it from a
// MESSAGE_RECORD with an action; the two buttons then carry the action out or back off.
#pragma once

#include <cstdint>

#include "frontend/item_tree.h"
#include "frontend/message_box.h"

// What the dialog's buttons do.
enum ConfirmAction : uint32_t {
  kActionSaveAndExit = 1,
  kActionExitWithoutSaving = 2,
  kActionSaveValues = 3,
  kActionLoadPreviousValues = 4,
  kActionLoadOptimizedDefaults = 5,
  kActionSaveUserDefaults = 6,
  kActionRestoreUserDefaults = 7,
  kActionSaveAndReset = 9,
  kActionResetWithoutSaving = 10,
  kActionWriteBootOrder = 15,
  kActionLeavePages = 16,
  kActionClearPassword = 18,
  kActionRetryPassword = 19,
  kActionReturn = 20,
  kActionNoFile = 21,
  kActionMessageBox = 22,
  kActionReturnQuietly = 23,
  kActionShowFrontPage = 24,
};

// Own ids and view ids of the dialog's rows that other windows reach.
enum ConfirmDialogRow : int32_t {
  kConfirmRootId = 62,
  kConfirmTitleId = 65,
  kConfirmQuestionId = 66,
  kConfirmOkId = 67,
  kConfirmCancelId = 68,
  kConfirmOkView = 4101,
  kConfirmCancelView = 4102,
};

// Builds the dialog anew into gConfirmDialog (the previous tree, if any, is the caller's).
void BuildConfirmDialog();
// Sets the title, the question, Ok and Cancel, and the buttons' action; nothing unless the
// dialog's root is a window root.
void FillConfirmDialog(const MESSAGE_RECORD& record, uint32_t action);
// FillConfirmDialog, then shows the dialog without a focus item.
void AskConfirm(const MESSAGE_RECORD& record, uint32_t action);
// Moves Ok to `x` in the dialog's table and applies the table again: an Ok-only box centres it.
void MoveConfirmOkButton(int32_t x);
inline constexpr int32_t kConfirmOkX = 520;
inline constexpr int32_t kConfirmOkAloneX = 480;
// The action both buttons carry now.
uint32_t ConfirmDialogAction();
void SetConfirmDialogAction(uint32_t action);

// The buttons' callbacks; both do nothing for the no-record marker.
EFI_STATUS OnConfirmOk(ITEM_RECORD* record, INTN argument);
EFI_STATUS OnConfirmCancel(ITEM_RECORD* record, INTN argument);
