// Calls into a form's owner for single questions: an action question's configuration string
// routed to its driver, and the "changed" callback with a question's new value.
#pragma once

#include "browser/engine/setup_data_records.h"
#include "uefi/hii_package.h"

// For an action question with a non-empty QuestionConfig string, routes that string through
// configuration routing. Other controls: EFI_SUCCESS; no opcode: EFI_UNSUPPORTED.
EFI_STATUS RouteActionConfig(const CONTROL_RECORD* control);

// Calls the owner's Callback with EFI_BROWSER_ACTION_CHANGED and the value as a 64-bit number,
// then takes in the forms it may have changed; returns the owner's status, or why it could not
// be reached.
EFI_STATUS CallConfigAccessChanged(EFI_HII_HANDLE handle, EFI_QUESTION_ID question_id,
                                   uint64_t value);
