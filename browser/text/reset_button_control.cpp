#include "browser/text/reset_button_control.h"

#include <cstring>

#include "browser/engine/expression_defaults.h"
#include "browser/engine/ifr_accessors.h"
#include "uefi/ifr.h"

namespace {

RESET_BUTTON_CONTROL* AsButton(OBJECT_BASE* object) {
  return reinterpret_cast<RESET_BUTTON_CONTROL*>(object);
}

EFI_STATUS ResetButtonInitialize(OBJECT_BASE* object, const CONTROL_RECORD* record) {
  const EFI_STATUS status = ControlInitialize(object, record);
  if (EFI_ERROR(status)) return status;
  RESET_BUTTON_CONTROL* button = AsButton(object);
  InitPromptColours(&button->control, &button->selected_foreground, &button->selected_background);
  if (button->control.record.help_token == 0) {
    button->control.record.help_token = GetHelpToken(RecordOpcode(&button->control));
  }
  return EFI_SUCCESS;
}

EFI_STATUS ResetButtonDraw(OBJECT_BASE* object) {
  RESET_BUTTON_CONTROL* button = AsButton(object);
  return DrawPromptControl(&button->control, button->selected_foreground,
                           button->selected_background, true);
}

EFI_STATUS ResetButtonHandleAction(OBJECT_BASE* object, TIMER_OBJECT* action) {
  RESET_BUTTON_CONTROL* button = AsButton(object);
  const uint8_t* op = RecordOpcode(&button->control);
  if (op == nullptr || op[0] != EFI_IFR_RESET_BUTTON_OP || op[1] < sizeof(EFI_IFR_RESET_BUTTON) ||
      ControlAction(&button->control, action) != kActionSelect) {
    return EFI_UNSUPPORTED;
  }
  EFI_IFR_RESET_BUTTON reset;
  std::memcpy(&reset, op, sizeof(reset));
  return ApplyResetButtonDefaults(&button->control.record, reset.default_id);
}

}  // namespace

const CONTROL_METHODS gResetButtonControlMethods = {
    {ResetButtonCreate, ControlDestroy, ResetButtonInitialize, ResetButtonDraw,
     ResetButtonHandleAction, ObjectSetCallback},
    PageControlSetFocus,
    ControlSetPosition,
    ControlSetDimensions,
    ControlSetAttributes,
    PromptControlHeight,
};

EFI_STATUS ResetButtonCreate(OBJECT_BASE** object) {
  return CreateTextObject(object, sizeof(RESET_BUTTON_CONTROL), ControlCreate,
                          &gResetButtonControlMethods);
}
