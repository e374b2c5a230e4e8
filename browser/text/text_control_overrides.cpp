#include "browser/text/text_control_overrides.h"

#include "browser/engine/value_refresh.h"
#include "browser/text/application_object.h"
#include "browser/text/date_time_control.h"
#include "browser/text/numeric_control.h"

namespace {

EFI_STATUS DrawNothing(OBJECT_BASE*) { return EFI_UNSUPPORTED; }

DATE_TIME_CONTROL* AsDateTime(OBJECT_BASE* object) {
  return reinterpret_cast<DATE_TIME_CONTROL*>(object);
}

// Ticks as the class's own; keys and pointer selects only with the focus, and not for a
// read-only question. Returns false when the action is not one for the key handling.
bool TakesKeys(DATE_TIME_CONTROL* control) {
  return control->control.focus != 0 && (control->control.record.flags & kControlReadOnly) == 0;
}

EFI_STATUS TimeOverride(OBJECT_BASE* object, TIMER_OBJECT* action) {
  DATE_TIME_CONTROL* control = AsDateTime(object);
  if (action == nullptr) return EFI_UNSUPPORTED;
  if (action->kind == kActionKindTicks) return DateTimeTick(control);
  if (!TakesKeys(control)) return EFI_UNSUPPORTED;
  const BROWSER_ACTION mapped = DateTimeAction(control, action, true);
  const CHAR16 character = action->kind == kActionKindKey ? action->data.key.unicode_char : 0;
  return TimeHandleKey(object, mapped, character);
}

EFI_STATUS DateOverride(OBJECT_BASE* object, TIMER_OBJECT* action) {
  DATE_TIME_CONTROL* control = AsDateTime(object);
  if (action == nullptr) return EFI_UNSUPPORTED;
  if (action->kind == kActionKindTicks) return DateTimeTick(control);
  if (!TakesKeys(control)) return EFI_UNSUPPORTED;
  const BROWSER_ACTION mapped = DateTimeAction(control, action, true);
  const CHAR16 character = action->kind == kActionKindKey ? action->data.key.unicode_char : 0;
  return DateHandleKey(object, mapped, character, true);
}

EFI_STATUS NumericOverride(OBJECT_BASE* object, TIMER_OBJECT* action) {
  NUMERIC_CONTROL* numeric = reinterpret_cast<NUMERIC_CONTROL*>(object);
  CONTROL_BASE& control = numeric->field.control;
  if (action == nullptr || action->kind != kActionKindTicks) return EFI_UNSUPPORTED;
  if (control.active != 0 || numeric->refresh_countdown == 0 || IsAnyPageControlActive()) {
    return EFI_UNSUPPORTED;
  }
  if (!CountDownRefresh(&numeric->refresh_countdown, control.record)) return EFI_UNSUPPORTED;
  return RefreshControlValue(&control.record);
}

}  // namespace

void InstallTextControlOverrides() {
  gDateControlMethods.object.draw = DrawNothing;
  gDateControlMethods.object.handle_action = DateOverride;
  gTimeControlMethods.object.handle_action = TimeOverride;
  gNumericControlMethods.object.handle_action = NumericOverride;
  gNumericControlMethods.object.draw = DrawNothing;
}
