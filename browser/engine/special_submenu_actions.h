// Submenus that stand for an action rather than a page: the setup data keys them by the
// variable that their suppress-if or gray-out-if tests, and the value tested names the boot
// entry, exit action, group, drive or controller the action works on.
#pragma once

#include "browser/engine/setup_data_records.h"

// Takes the action of a special submenu. `control` may be a copy of the record's header alone.
// True when the action replaces opening the submenu (a boot, an exit action, a save); false for
// no special action and for the actions after which the submenu opens as usual.
bool HandleSpecialSubmenuAction(const CONTROL_RECORD* control);

// Boots each of the record's '|'-separated file paths on every volume in turn; true when one
// started.
bool BootKeyedFilePaths(const VARIABLE_KEYED_RECORD& entry);
