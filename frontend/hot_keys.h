// The hot keys of the graphical setup: one fixed table of function keys, each with the handler
// that acts on it. A key that no view of the shown window took ends here; each handler decides
// itself in which windows it acts.
#pragma once

#include <cstdint>

#include "browser/engine/key_code_data.h"

struct HOT_KEY_ROW {
  uint32_t key;            // UEFI scan code in the low 16 bits, Unicode character in the high
  uint32_t shift_pattern;  // MatchShiftState pattern
  void (*handler)();
  uint64_t flag;  // not consulted by the dispatch
};

inline constexpr int kHotKeyCount = 11;
extern const HOT_KEY_ROW kHotKeyTable[kHotKeyCount];

// Runs the handler of every row that the key matches; always false.
bool DispatchHotKey(const KEY_CODE_DATA& key);
