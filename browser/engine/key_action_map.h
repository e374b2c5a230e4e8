// The engine's default key map: the keys that setup, its boxes and its widgets understand, as
// BROWSER_ACTION codes. Callers map keys through MapKeyToAction, so a board can replace it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "browser/engine/browser_action.h"
#include "browser/engine/key_code_data.h"

// Shift pattern 0 means "in any shift state" in this map only.
inline constexpr uint32_t kAnyShiftState = 0;

struct KEY_ACTION_ROW {
  uint16_t action;
  CHAR16 unicode_char;
  uint16_t scan_code;
  uint16_t zero;
  uint32_t shift_pattern;
};
static_assert(sizeof(KEY_ACTION_ROW) == 12);
static_assert(offsetof(KEY_ACTION_ROW, shift_pattern) == 8);

extern const std::span<const KEY_ACTION_ROW> gKeyActionMap;

// The action of a key: the matching row (rows with a shift pattern are tried first), else
// kActionLetter for a letter, kActionDigit for a digit, else kActionNone.
BROWSER_ACTION LookUpKeyActionMap(const KEY_CODE_DATA* key);
