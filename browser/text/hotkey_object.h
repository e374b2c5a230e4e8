// A hot key of the text-mode setup: the key of one row of the hot-key table, which calls its
// handler when typed with the row's shift state.
#pragma once

#include "browser/engine/hot_key_rows.h"
#include "browser/text/text_object.h"

struct HOTKEY_OBJECT {
  OBJECT_BASE object;
  uint16_t scan_code;
  CHAR16 character;
  uint32_t shift_pattern;
};

extern const OBJECT_METHODS gHotKeyObjectMethods;

EFI_STATUS HotKeyCreate(OBJECT_BASE** object);
// Takes the key of a hot-key row.
void SetHotKeyRow(HOTKEY_OBJECT* hot_key, const HOT_KEY_ROW& row);
