// The setup's hot keys as one table of rows: the graphical front end dispatches them, and the
// text-mode setup builds its own hot-key objects from the same rows with handlers of its own. The
// front end owns the table and points gHotKeyRows at it when it starts.
#pragma once

#include <cstdint>

#include "uefi/base.h"

struct HOT_KEY_ROW {
  uint32_t key;            // scan code in the low 16 bits, character in the high 16 bits
  uint32_t shift_pattern;  // MatchShiftState's pattern
  void (*handler)(UINTN, UINTN, UINTN);
  uint64_t flag;
};

inline constexpr UINTN kHotKeyRowCount = 11;

inline constexpr uint16_t HotKeyScanCode(const HOT_KEY_ROW& row) {
  return static_cast<uint16_t>(row.key & 0xFFFF);
}
inline constexpr CHAR16 HotKeyCharacter(const HOT_KEY_ROW& row) {
  return static_cast<CHAR16>(row.key >> 16);
}

// The front end's table of kHotKeyRowCount rows; null until it starts.
extern const HOT_KEY_ROW* gHotKeyRows;
