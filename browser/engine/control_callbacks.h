// The driver-callback path of interactive controls, as the value refresh and the forms parser
// call it.
#pragma once

#include "browser/engine/setup_data_records.h"
#include "uefi/hii_package.h"

// Callback kinds.
inline constexpr UINTN kCallbackChanging = 1;
inline constexpr UINTN kCallbackRetrieve = 2;
inline constexpr UINTN kCallbackFormOpen = 3;
inline constexpr UINTN kCallbackFormClose = 4;

// Keeps the control's current value, so that a refused change can be undone.
void SaveControlOldValue(const CONTROL_RECORD* control);
// Tells the control's owner about its value; EFI_UNSUPPORTED when no call is made.
EFI_STATUS ProcessControlCallback(const CONTROL_RECORD* control, EFI_QUESTION_ID question_id,
                                  UINTN unused, UINTN kind);
