// The hot keys of the graphical setup: one fixed table of function keys, each with the handler
// that acts on it. A key that no view of the shown window took ends here; each handler decides
// itself in which windows it acts.
#pragma once

#include <cstdint>

#include "browser/engine/hot_key_rows.h"
#include "browser/engine/key_code_data.h"

// The rows are the engine's HOT_KEY_ROW records, so that the text-mode setup reads the same
// keys; the front end points gHotKeyRows at this table when it starts.
extern const HOT_KEY_ROW HOT_KEY_TABLE[kHotKeyRowCount];

// Runs the handler of every row that the key matches; always false.
bool DispatchHotKey(const KEY_CODE_DATA& key);
