#include "frontend/message_box.h"

#include "browser/engine/hii_string.h"
#include "browser/engine/string_cells.h"
#include "browser/string_tokens.h"
#include "frontend/confirm_dialog.h"
#include "frontend/front_end_state.h"
#include "frontend/node_widgets.h"
#include "frontend/window_stack.h"
#include "gui/framework/application.h"

uint32_t gMessageBoxResult = kAnswerNo;

namespace {

// The tokens into which the entry points write their texts; made on first use, then reused.
struct SCRATCH_TOKENS {
  uint16_t title;
  uint16_t text;
};
SCRATCH_TOKENS gTextTokens = {};
SCRATCH_TOKENS gStringTokens = {};

uint16_t WriteScratch(uint16_t* token, const CHAR16* text) {
  const EFI_STRING_ID written =
      SetStringAllLanguages(gEngineHiiHandle, *token, text != nullptr ? text : u"");
  if (written != 0 && written != kStringWriteFailed) *token = written;
  return *token;
}

void SetLabel(int32_t own_id, uint16_t token) {
  ITEM_NODE* node = FindNodeByOwnId(gConfirmDialog, own_id);
  if (node == nullptr) return;
  if (WINDOW_ITEM_DATA* data = WindowItemData(node->record)) data->token = token;
  RaiseUpdateLevel(node, kUpdateValue);
}

// The dialog with Ok alone: a fresh tree without Cancel, Ok in the middle.
void PrepareOkOnly(const MESSAGE_RECORD& record) {
  MoveConfirmOkButton(kConfirmOkAloneX);
  BuildConfirmDialog();
  if (ITEM_NODE* ok = FindNodeByOwnId(gConfirmDialog, kConfirmOkId)) ok->next = nullptr;
  FillConfirmDialog(record, kActionMessageBox);
}

// Both buttons again for the next user of the dialog.
void RestoreBothButtons() {
  MoveConfirmOkButton(kConfirmOkX);
  BuildConfirmDialog();
}

uint16_t TokenOf(int32_t own_id) {
  ITEM_NODE* node = FindNodeByOwnId(gConfirmDialog, own_id);
  const WINDOW_ITEM_DATA* data = node != nullptr ? WindowItemData(node->record) : nullptr;
  return data != nullptr ? data->token : 0;
}

// The question that the dialog shows while a box is opened over it (a driver's message during
// a question, the screenshot's report over a message box): the box gives it back when it closes.
struct SHOWN_QUESTION {
  uint16_t title;
  uint16_t text;
  uint16_t ok;
  uint16_t cancel;
  uint32_t action;
  bool ok_alone;
  bool modal;
  uint32_t result;
};

SHOWN_QUESTION TakeShownQuestion() {
  const ITEM_NODE* ok = FindNodeByOwnId(gConfirmDialog, kConfirmOkId);
  return {TokenOf(kConfirmTitleId), TokenOf(kConfirmQuestionId),
          TokenOf(kConfirmOkId),    TokenOf(kConfirmCancelId),
          ConfirmDialogAction(),    ok != nullptr && ok->next == nullptr,
          ModalWindowOpen(),        gMessageBoxResult};
}

void GiveBackQuestion(const SHOWN_QUESTION& question) {
  const MESSAGE_RECORD record = OwnMessage(question.title, question.text);
  if (question.ok_alone) {
    PrepareOkOnly(record);
  }
  FillConfirmDialog(record, question.action);
  SetLabel(kConfirmOkId, question.ok);
  SetLabel(kConfirmCancelId, question.cancel);
  SetModalWindowOpen(question.modal);
  gMessageBoxResult = question.result;
  ShowNodeTree(gConfirmDialog, nullptr);
}

}  // namespace

uint32_t ShowMessageBox(MESSAGE_RECORD record, uint8_t type) {
  // The window below lets go of the pointer and the focus first: an edit box commits its edit
  // when it loses them and may answer with a box of its own, which must be over before this box
  // takes the dialog's tree.
  CApplication* application = CApplication::GetInstance();
  application->CancelPointerGestures();
  application->ClearFocusLists();
  const bool over_question = gConfirmDialog != nullptr && ShownWindow() == gConfirmDialog;
  const SHOWN_QUESTION below = over_question ? TakeShownQuestion() : SHOWN_QUESTION{};
  SetModalWindowOpen(true);
  gMessageBoxResult = kAnswerNo;
  switch (type) {
    case kMessageBoxOk:
      PrepareOkOnly(record);
      break;
    case kMessageBoxYesNo:
      FillConfirmDialog(record, kActionMessageBox);
      SetLabel(kConfirmOkId, kStrButtonYes);
      SetLabel(kConfirmCancelId, kStrButtonNo);
      break;
    default:
      FillConfirmDialog(record, kActionMessageBox);
      SetLabel(kConfirmOkId, kStrButtonOk);
      SetLabel(kConfirmCancelId, kStrButtonCancel);
      break;
  }
  ShowNodeTree(gConfirmDialog, nullptr);
  // The press that opened the box must not act on it.
  if (ModalWindowOpen()) application->CancelPointerGestures();
  application->RunModal();
  SetModalWindowOpen(false);
  const uint32_t answer = gMessageBoxResult;
  if (over_question) {
    if (type == kMessageBoxOk) RestoreBothButtons();
    GiveBackQuestion(below);
  } else {
    ShowReturnTree();
    if (type == kMessageBoxOk) RestoreBothButtons();
  }
  return answer;
}

EFI_STATUS ShowMessageText(uint16_t title_token, const CHAR16* text, uint8_t type,
                           uint8_t* result) {
  const uint16_t text_token = WriteScratch(&gTextTokens.text, text);
  const uint32_t answer = ShowMessageBox(OwnMessage(title_token, text_token), type);
  if (result != nullptr) *result = static_cast<uint8_t>(answer);
  return EFI_SUCCESS;
}

EFI_STATUS ShowMessageTokens(uint16_t title_token, uint16_t text_token, uint8_t type,
                             uint8_t* result) {
  const uint32_t answer = ShowMessageBox(OwnMessage(title_token, text_token), type);
  if (result != nullptr) *result = static_cast<uint8_t>(answer);
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI ShowMessageStrings(const CHAR16* title, const CHAR16* text, uint8_t type,
                                     uint8_t* result) {
  const uint16_t title_token = WriteScratch(&gStringTokens.title, title);
  const uint16_t text_token = WriteScratch(&gStringTokens.text, text);
  const uint32_t answer = ShowMessageBox(OwnMessage(title_token, text_token), type);
  if (result != nullptr) *result = static_cast<uint8_t>(answer);
  return EFI_SUCCESS;
}
