// The key layouts of the board's on-screen keyboard: a full keyboard for text and a keypad for
// numbers. Positions are in pixels inside the keyboard's box, on an 8-pixel rhythm.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "uefi/base.h"

inline constexpr int32_t kKeyboardWidth = 568;
inline constexpr int32_t kKeyboardHeight = 192;

enum class KEY_ACTION : uint8_t {
  kCharacter,  // types `character`, or `shifted` while Shift is on
  kShift,      // Shift for the next character
  kScan,       // types the scan code `scan`
};

struct KEY_CAP {
  int16_t x;
  int16_t y;
  int16_t width;
  int16_t height;
  KEY_ACTION action;
  CHAR16 character;
  CHAR16 shifted;
  uint16_t scan;
  const CHAR16* label;  // null: the character itself
};

enum class KEYBOARD_LAYOUT : uint8_t { kFull, kDigits };

std::span<const KEY_CAP> KeyboardKeys(KEYBOARD_LAYOUT layout);
// The key under a point of the box, or null between keys and outside.
const KEY_CAP* KeyAt(KEYBOARD_LAYOUT layout, int32_t x, int32_t y);
