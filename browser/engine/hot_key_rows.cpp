#include "browser/engine/hot_key_rows.h"

const HOT_KEY_ROW* gHotKeyRows = nullptr;
