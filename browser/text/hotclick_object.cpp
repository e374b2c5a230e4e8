#include "browser/text/hotclick_object.h"

#include "browser/engine/setup_data.h"
#include "browser/text/application_object.h"
#include "browser/text/timer_object.h"

namespace {

HOTCLICK_OBJECT* AsHotClick(OBJECT_BASE* object) {
  return reinterpret_cast<HOTCLICK_OBJECT*>(object);
}

EFI_STATUS HotClickHandleAction(OBJECT_BASE* object, TIMER_OBJECT* action) {
  HOTCLICK_OBJECT* hot_click = AsHotClick(object);
  if (action == nullptr || action->kind != kActionKindPointer) return EFI_UNSUPPORTED;
  const TEXT_POINTER_EVENT& pointer = action->data.pointer;
  if (pointer.column < hot_click->left || pointer.column > hot_click->right ||
      pointer.row < hot_click->top || pointer.row > hot_click->bottom) {
    return EFI_UNSUPPORTED;
  }
  if (IsModalPage(CurrentTextPageIndex())) return EFI_UNSUPPORTED;
  if (object->callback != nullptr) object->callback(object->owner, object, &action->data.pointer);
  action->methods->clear_action(action);
  return EFI_SUCCESS;
}

}  // namespace

const HOT_CLICK_ROW gHotClickRows[kHotClickRowCount] = {
    {1, 3, 65, 29, OnControlsFrameClick},
    {67, 3, 99, 14, nullptr},
    {67, 16, 99, 29, OnLegendFrameClick},
    {1, 3, 52, 21, OnControlsFrameClick},
    {54, 3, 78, 11, nullptr},
    {54, 13, 78, 21, OnLegendFrameClick},
    {0, 0, 0, 0, nullptr},
};

void SetHotClickRow(HOTCLICK_OBJECT* hot_click, const HOT_CLICK_ROW& row) {
  hot_click->left = row.left;
  hot_click->top = row.top;
  hot_click->right = row.right;
  hot_click->bottom = row.bottom;
}

const OBJECT_METHODS gHotClickObjectMethods = {
    HotClickCreate, ObjectDestroy,        ObjectInitialize,
    ObjectSucceed,  HotClickHandleAction, ObjectSetCallback,
};

EFI_STATUS HotClickCreate(OBJECT_BASE** object) {
  return CreateTextObject(object, sizeof(HOTCLICK_OBJECT), ObjectCreate, &gHotClickObjectMethods);
}
