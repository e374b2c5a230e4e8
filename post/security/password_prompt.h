// The text-mode password prompt: a white-on-blue box with a masked input field, and the failure
// line. When another driver provides the POST UI override, drawing, reading and the message go to
// it with the same arguments.
#pragma once

#include "uefi/base.h"
#include "uefi/post_ui_override.h"

inline constexpr uint16_t kNoTitleToken = 0xFFFF;

// The override's interface, told the POST state first as for every box; null without one.
POST_UI_OVERRIDE_PROTOCOL* FindPostUiOverride();

// Draws the box; the input field's position goes to *column and *row.
void DrawPasswordBox(uint16_t title_token, UINTN width, UINTN* column, UINTN* row);
// Reads up to `max_length` printable characters into `buffer` (max_length + 1 characters),
// showing one '*' each. EFI_SUCCESS on Enter, EFI_ABORTED on Esc (the buffer emptied), the
// failure when no key can be read.
EFI_STATUS ReadPasswordInput(CHAR16* buffer, UINTN max_length, UINTN column, UINTN row);
// Shows string `token` on the input line; with `wait`, until Enter is pressed.
void ShowPasswordError(UINTN width, uint16_t token, UINTN column, UINTN row, bool wait);
