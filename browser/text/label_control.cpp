#include "browser/text/label_control.h"

#include <cstring>

#include "uefi/ifr.h"

namespace {

LABEL_CONTROL* AsLabel(OBJECT_BASE* object) { return reinterpret_cast<LABEL_CONTROL*>(object); }

EFI_STATUS LabelInitialize(OBJECT_BASE* object, const CONTROL_RECORD* record) {
  const EFI_STATUS status = ControlInitialize(object, record);
  if (EFI_ERROR(status)) return status;
  LABEL_CONTROL* label = AsLabel(object);
  InitPromptColours(&label->control, &label->selected_foreground, &label->selected_background);
  // A label's tokens stand in its statement header.
  const uint8_t* op = RecordOpcode(&label->control);
  EFI_IFR_STATEMENT_HEADER statement = {};
  std::memcpy(&statement, op + sizeof(EFI_IFR_OP_HEADER), sizeof(statement));
  label->control.record.help_token = statement.help;
  return EFI_SUCCESS;
}

EFI_STATUS LabelDraw(OBJECT_BASE* object) {
  LABEL_CONTROL* label = AsLabel(object);
  return DrawPromptControl(&label->control, label->selected_foreground, label->selected_background,
                           true);
}

EFI_STATUS LabelHandleAction(OBJECT_BASE* object, TIMER_OBJECT* action) {
  LABEL_CONTROL* label = AsLabel(object);
  if (action == nullptr || action->kind != kActionKindKey ||
      ControlAction(&label->control, action) != kActionSelect) {
    return EFI_UNSUPPORTED;
  }
  if (object->callback != nullptr) object->callback(object->owner, object, object->callback_data);
  return EFI_SUCCESS;
}

}  // namespace

const CONTROL_METHODS gLabelControlMethods = {
    {LabelCreate, ControlDestroy, LabelInitialize, LabelDraw, LabelHandleAction, ObjectSetCallback},
    PageControlSetFocus,
    ControlSetPosition,
    ControlSetDimensions,
    ControlSetAttributes,
    PromptControlHeight,
};

EFI_STATUS LabelCreate(OBJECT_BASE** object) {
  return CreateTextObject(object, sizeof(LABEL_CONTROL), ControlCreate, &gLabelControlMethods);
}
