// The editor under the numeric question of a text-mode page: the value column shows a text that
// typed characters replace (the first one clears it), Backspace shortens and Escape restores,
// and Enter hands the text to the control's callback.
#pragma once

#include "browser/text/page_control.h"

struct EDIT_FIELD_CONTROL {
  CONTROL_BASE control;
  CHAR16* edit_text;   // owned: maximum length + 1 characters
  CHAR16* saved_text;  // owned: the same size, restored on cancel
  uint8_t value_offset;
  uint16_t maximum_length;
  uint16_t visible_length;
  uint8_t prompt_focused_foreground;
  uint8_t prompt_foreground;
  uint8_t focused_foreground;
  uint8_t edit_background;
  uint8_t edit_foreground;
  CHAR16 mask;  // 0: the text shows as it is
};

extern const CONTROL_METHODS gEditFieldControlMethods;

EFI_STATUS EditFieldCreate(OBJECT_BASE** object);
EFI_STATUS EditFieldDestroy(OBJECT_BASE* object, bool free);
EFI_STATUS EditFieldInitialize(OBJECT_BASE* object, const CONTROL_RECORD* record);
EFI_STATUS EditFieldDraw(OBJECT_BASE* object);
EFI_STATUS EditFieldHandleAction(OBJECT_BASE* object, TIMER_OBJECT* action);
// Ends an edit and drops the focus when asked to clear it.
EFI_STATUS EditFieldSetFocus(OBJECT_BASE* object, bool focus);
// Copies `text` into the edit text, cut to the maximum length.
void SetEditText(EDIT_FIELD_CONTROL* field, const CHAR16* text);
