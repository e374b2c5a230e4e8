// Brings the working cache in line with a control's store, for controls whose value the owner
// may change behind setup's back (refresh intervals and refresh event groups).
#pragma once

#include "browser/engine/setup_data_records.h"

// EFI_SUCCESS when the store was read (and a differing value taken into the cache) or nothing
// could be read; EFI_UNSUPPORTED for control kinds without a value or a short store.
EFI_STATUS RefreshControlValue(const CONTROL_RECORD* control);
