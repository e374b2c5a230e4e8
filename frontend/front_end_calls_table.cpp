#include "frontend/front_end_calls_table.h"

#include "frontend/confirm_dialog.h"
#include "frontend/list_popup.h"
#include "frontend/message_box.h"
#include "frontend/node_widgets.h"
#include "gui/framework/front_end_calls.h"
#include "gui/framework/widget.h"

namespace {

void ShowTokenBox(uint16_t title_token, uint16_t text_token) {
  ShowMessageTokens(title_token, text_token, kMessageBoxOk, nullptr);
}

void ShowTextBox(const char16_t* title, const char16_t* text) {
  ShowMessageStrings(title, text, kMessageBoxOk, nullptr);
}

void ShowCurrentTree(uint64_t context) {
  ShowNodeTree(gCurrentTree, reinterpret_cast<ITEM_RECORD*>(context));
}

uint32_t ContextItemCode(uint64_t context) {
  if (context == kNoContext || context == kInvalidContext) return 0;
  return reinterpret_cast<const ITEM_RECORD*>(context)->code;
}

bool IsModalDialogOpen() { return gModalDialogOpen != 0; }

void ShowConfirm(uint16_t title_token, uint16_t text_token, uint32_t action) {
  AskConfirm(OwnMessage(title_token, text_token), action);
}

const FRONT_END_CALLS kFrontEndCalls = {
    ShowTokenBox,
    ShowTextBox,
    ShowCurrentTree,
    ContextItemCode,
    IsModalDialogOpen,
    ChooseListPopupLine,
    kDefaultFrontEndCalls.show_input_panel,
    kDefaultFrontEndCalls.hide_input_panel,
    kDefaultFrontEndCalls.is_pointer_on_input_panel,
    ShowConfirm,
};

}  // namespace

void InstallFrontEndCalls() { gFrontEndCalls = &kFrontEndCalls; }

void RemoveFrontEndCalls() { gFrontEndCalls = &kDefaultFrontEndCalls; }
