// The "Edit Box" window: one line of text asked for another driver (through the setup service)
// or for a tool of the front end. The caller's buffer holds the text when the window closes.
#pragma once

#include <cstdint>

#include "frontend/item_tree.h"
#include "frontend/window.h"
#include "uefi/hii_package.h"

extern ITEM_NODE* gEditBoxTree;
// The window's tree, built anew from its rows; null when out of resources.
ITEM_NODE* BuildEditBox();

inline constexpr int32_t kEditBoxFieldView = 40966;

// Without a handle the title and prompt are the window's own; `buffer` holds `max_length`
// characters and its terminator.
void ShowEditBox(EFI_HII_HANDLE handle, uint16_t title_token, uint16_t prompt_token, CHAR16* buffer,
                 UINTN max_length);
// The window's text buffer while it runs: the field's text and its limit in characters.
CHAR16* EditBoxBuffer();
UINTN EditBoxLimit();
// The field reported its text: copied into the caller's buffer, always terminated.
void CommitEditBoxText(const CHAR16* text);
// The window: its field's commit is the answer and closes it.
IWindow* EditBoxWindow();

EFI_STATUS OnEditBoxOk(ITEM_RECORD* record, INTN argument);
EFI_STATUS OnEditBoxClose(ITEM_RECORD* record, INTN argument);
