#include "frontend/front_end_calls_table.h"

#include "frontend/confirm_dialog.h"
#include "frontend/list_popup.h"
#include "frontend/message_box.h"
#include "frontend/node_refresh.h"
#include "frontend/node_widgets.h"
#include "frontend/theme.h"
#include "frontend/window_stack.h"
#include "gui/framework/front_end_calls.h"
#include "gui/framework/palette.h"
#include "gui/framework/widget.h"

namespace {

void ShowTokenBox(uint16_t title_token, uint16_t text_token) {
  ShowMessageTokens(title_token, text_token, kMessageBoxOk, nullptr);
}

void ShowTextBox(const char16_t* title, const char16_t* text) {
  ShowMessageStrings(title, text, kMessageBoxOk, nullptr);
}

void ShowCurrentTree(uint64_t context) {
  ShowNodeTree(ShownWindow(), reinterpret_cast<ITEM_RECORD*>(context));
}

uint32_t ContextItemCode(uint64_t context) {
  if (context == kNoContext || context == kInvalidContext) return 0;
  return reinterpret_cast<const ITEM_RECORD*>(context)->code;
}

bool IsModalDialogOpen() { return ModalWindowOpen(); }

void ShowConfirm(uint16_t title_token, uint16_t text_token, uint32_t action) {
  AskConfirm(OwnMessage(title_token, text_token), action);
}

// The first image control of the tree, depth first, or null.
ITEM_NODE* FindImageControl(ITEM_NODE* node) {
  for (ITEM_NODE* child = node != nullptr ? node->first_child : nullptr; child != nullptr;
       child = child->next) {
    if (child->type_code == kWidgetImage) return child;
    if (ITEM_NODE* found = FindImageControl(child)) return found;
  }
  return nullptr;
}

// The cursor window's picture changed size: the shown window's image control draws itself again.
void RefreshWindowImage() {
  ITEM_NODE* image = FindImageControl(ShownWindow());
  if (image == nullptr) return;
  RaiseUpdateLevel(image, kUpdateState);
  ApplyNodeUpdates(ShownWindow());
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
    RefreshWindowImage,
};

const GUI_PALETTE kThemePalette = {.accent = theme::kAccent};

}  // namespace

void InstallFrontEndCalls() {
  gFrontEndCalls = &kFrontEndCalls;
  gPalette = &kThemePalette;
}

void RemoveFrontEndCalls() {
  gFrontEndCalls = &kDefaultFrontEndCalls;
  gPalette = &kDefaultPalette;
}
