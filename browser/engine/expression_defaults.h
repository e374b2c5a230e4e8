// Defaults that the forms give by expression, and the reset button that puts a page's questions
// back to the defaults of one default store.
#pragma once

#include "browser/engine/setup_data_records.h"

// The default store whose expression defaults also become the standard defaults.
inline constexpr uint16_t kResetToStandardDefaultId = 1;

// Evaluates the expression of the first EFI_IFR_DEFAULT_OP in the question's scope into `out`
// (`capacity` bytes), typed as the result says and starting from the question's storage width.
// Returns the width written, 0 when there is no such default or it has no value.
UINTN GetDefaultByExpression(const CONTROL_RECORD* control, uint8_t* out, UINTN capacity);

// Writes into the working cache, for every question of the button's page, its default of
// `default_id`, and the expression default of those that have one (for kResetToStandardDefaultId
// into the standard defaults too). `button` may be a copy of the record's header alone: only its
// handle and page are read. EFI_UNSUPPORTED when the page has no live handle; else the status of
// the last write (EFI_SUCCESS when nothing was written).
EFI_STATUS ApplyResetButtonDefaults(const CONTROL_RECORD* button, uint16_t default_id);
