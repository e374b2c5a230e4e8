// Editing a text-mode control's text in a popup, as the password control does, and whether a
// password control holds a password.
#pragma once

#include "browser/text/text_object.h"

// Lets the person edit `*text` (at most `max_length` characters) in a popup edit for the
// control's question, masked for a password question. On Enter `*text` is replaced by a new pool
// copy of the typed text (the old one is wiped and freed); Esc gives EFI_UNSUPPORTED and leaves
// it. The popup and every copy of the typed text are wiped and gone when the call returns.
EFI_STATUS EditTextInPopup(OBJECT_BASE* control, UINTN max_length, CHAR16** text);

// True when the password control's stored value in the working cache is not empty.
bool IsPasswordControlSet(const OBJECT_BASE* control);
