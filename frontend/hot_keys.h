// The hot keys of the graphical setup: a key that no widget took is looked up in the hot-key
// table (F1, F2, F3, F5, F6, F7, F8, F10, F11, F12, ESC) and its handler runs.
#pragma once

#include "browser/engine/key_code_data.h"

// Runs the handler of the key's row, when the key has one.
void DispatchHotKey(const KEY_CODE_DATA& key);
