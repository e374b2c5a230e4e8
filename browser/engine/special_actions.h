// Placeholder until the engine's special actions land.
#pragma once
#include "browser/engine/setup_data_records.h"
#include "uefi/base.h"
EFI_STATUS ApplyResetButtonDefaults(const CONTROL_RECORD* button, uint16_t default_id);
bool HandleSpecialSubmenuAction(const CONTROL_RECORD* control);
