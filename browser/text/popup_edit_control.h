// The popup edit box: a centred box with a title and one editable text of a maximum length,
// masked for secrets. It saves the screen behind it and restores it when destroyed; a secret is
// wiped from every buffer that held it.
#pragma once

#include "browser/text/box_control.h"

struct POPUP_EDIT_CONTROL {
  BOX_CONTROL box;
  SCREEN_BUFFER* saved_screen;
  uint8_t hidden;
  uint16_t lines_shown;
  CHAR16* blank_line;  // width - 2 blanks
  uint16_t max_length;
  CHAR16* text;    // max_length + 1 characters
  CHAR16* backup;  // the text before the first change
  CHAR16 mask;     // '*' when hidden, else 0
  uint16_t cursor_column;
  uint16_t cursor_row;
};

struct POPUP_EDIT_METHODS {
  CONTROL_METHODS control;
  EFI_STATUS (*set_hidden)(OBJECT_BASE* object, bool hidden);
  EFI_STATUS (*set_text)(OBJECT_BASE* object, const CHAR16* text);
};

// Whether the box shows its text masked, through the class's slot.
inline EFI_STATUS SetHidden(OBJECT_BASE* edit, bool hidden) {
  return MethodsOf<POPUP_EDIT_METHODS>(edit)->set_hidden(edit, hidden);
}

// Not const: the entry box draws its fields through this table's Draw slot while it runs.
extern POPUP_EDIT_METHODS gPopupEditControlMethods;

EFI_STATUS PopupEditCreate(OBJECT_BASE** object);
// The rows of the text area, counted from the box's top row.
UINTN PopupEditTextRows(const POPUP_EDIT_CONTROL* edit);
