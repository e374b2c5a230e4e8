// The password question of a text-mode page: Enter asks for the current password (when one is
// set), then the new one and its confirmation, and hands the accepted text to the frame, which
// stores it in the question's own format.
#pragma once

#include "browser/text/page_control.h"

struct PASSWORD_CONTROL {
  CONTROL_BASE control;
  uint8_t selected_foreground;
  uint8_t selected_background;
  CHAR16* accepted;  // owned: the last password that passed its confirmation; wiped when freed
};

extern const CONTROL_METHODS gPasswordControlMethods;

EFI_STATUS PasswordCreate(OBJECT_BASE** object);

// True when the typed text matches the password the question stores (upper-cased for the setup
// and drive passwords, encoded where the question's store holds it encoded).
bool VerifyStoredPassword(const CONTROL_BASE* control, const CHAR16* typed);
