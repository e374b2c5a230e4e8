#include "browser/engine/control_callbacks.h"

// The owner's configuration access is not called yet: no old value is kept and no call is made.
void SaveControlOldValue(const CONTROL_RECORD* control) {}

EFI_STATUS ProcessControlCallback(const CONTROL_RECORD* control, EFI_QUESTION_ID question_id,
                                  UINTN unused, UINTN kind) {
  return EFI_UNSUPPORTED;
}
