#include "browser/text/action_control.h"

#include "browser/engine/condition_lookup.h"
#include "browser/engine/config_actions.h"
#include "browser/engine/control_callbacks.h"
#include "browser/engine/ifr_accessors.h"
#include "browser/variables/setup_changes.h"
#include "browser/variables/variable_cache.h"

namespace {

// The suppress-if test value with which a refreshing action asks its driver again.
constexpr uint16_t kRefreshCallbackTestValue = 11;

ACTION_CONTROL* AsAction(OBJECT_BASE* object) { return reinterpret_cast<ACTION_CONTROL*>(object); }

EFI_STATUS ActionInitialize(OBJECT_BASE* object, const CONTROL_RECORD* record) {
  const EFI_STATUS status = ControlInitialize(object, record);
  if (EFI_ERROR(status)) return status;
  ACTION_CONTROL* action = AsAction(object);
  InitPromptColours(&action->control, &action->selected_foreground, &action->selected_background);
  if (action->control.record.help_token == 0) {
    action->control.record.help_token = GetHelpToken(RecordOpcode(&action->control));
  }
  action->refresh_countdown = RefreshInterval(action->control.record);
  return EFI_SUCCESS;
}

EFI_STATUS ActionDraw(OBJECT_BASE* object) {
  ACTION_CONTROL* action = AsAction(object);
  return DrawPromptControl(&action->control, action->selected_foreground,
                           action->selected_background, true);
}

EFI_STATUS ActionHandleAction(OBJECT_BASE* object, TIMER_OBJECT* action) {
  ACTION_CONTROL* control = AsAction(object);
  const CONTROL_RECORD& record = control->control.record;
  if (action == nullptr) return EFI_UNSUPPORTED;
  const bool interactive = (record.flags & kControlInteractive) != 0;
  if (action->kind == kActionKindTicks) {
    if (!CountDownRefresh(&control->refresh_countdown, record)) return EFI_UNSUPPORTED;
    const auto* condition = reinterpret_cast<const uint8_t*>(record.condition_opcode);
    if (interactive && GetSuppressIfTestValue(condition, RecordOpcode(&control->control)) ==
                           kRefreshCallbackTestValue) {
      return CallControlCallback(&record, record.question_id);
    }
    return EFI_SUCCESS;
  }
  if (ControlAction(&control->control, action) != kActionSelect) return EFI_UNSUPPORTED;
  if ((record.flags & kControlResetRequired) != 0) RequireReset();
  RouteActionConfig(&record);
  if (interactive) {
    SaveControlOldValue(nullptr);
    ProcessControlCallback(&record, record.question_id, 0, kCallbackChanging);
  }
  return EFI_SUCCESS;
}

}  // namespace

const CONTROL_METHODS gActionControlMethods = {
    {ActionCreate, ControlDestroy, ActionInitialize, ActionDraw, ActionHandleAction,
     ObjectSetCallback},
    PageControlSetFocus,
    ControlSetPosition,
    ControlSetDimensions,
    ControlSetAttributes,
    PromptControlHeight,
};

EFI_STATUS ActionCreate(OBJECT_BASE** object) {
  return CreateTextObject(object, sizeof(ACTION_CONTROL), ControlCreate, &gActionControlMethods);
}
