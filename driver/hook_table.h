// The hook table of this firmware, which the image entry installs for the engine.
#pragma once

#include <span>

#include "browser/hooks/hook_table.h"

// One row per hook id, in id order.
extern const std::span<const HOOK_ROW> HookTable;
