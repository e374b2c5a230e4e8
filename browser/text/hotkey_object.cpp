#include "browser/text/hotkey_object.h"

#include "browser/engine/shift_state.h"
#include "browser/text/timer_object.h"

namespace {

HOTKEY_OBJECT* AsHotKey(OBJECT_BASE* object) { return reinterpret_cast<HOTKEY_OBJECT*>(object); }

EFI_STATUS HotKeyHandleAction(OBJECT_BASE* object, TIMER_OBJECT* action) {
  HOTKEY_OBJECT* hot_key = AsHotKey(object);
  if (action == nullptr || action->kind != kActionKindKey) return EFI_UNSUPPORTED;
  const KEY_CODE_DATA& key = action->data.key;
  if (key.scan_code != hot_key->scan_code || key.unicode_char != hot_key->character ||
      !MatchShiftState(key.shift_state, hot_key->shift_pattern)) {
    return EFI_UNSUPPORTED;
  }
  if (object->callback != nullptr) object->callback(object->owner, object, object->callback_data);
  action->methods->clear_action(action);
  return EFI_SUCCESS;
}

}  // namespace

void SetHotKeyRow(HOTKEY_OBJECT* hot_key, const HOT_KEY_ROW& row) {
  hot_key->scan_code = HotKeyScanCode(row);
  hot_key->character = HotKeyCharacter(row);
  hot_key->shift_pattern = row.shift_pattern;
}

const OBJECT_METHODS gHotKeyObjectMethods = {
    HotKeyCreate,  ObjectDestroy,      ObjectInitialize,
    ObjectSucceed, HotKeyHandleAction, ObjectSetCallback,
};

EFI_STATUS HotKeyCreate(OBJECT_BASE** object) {
  return CreateTextObject(object, sizeof(HOTKEY_OBJECT), ObjectCreate, &gHotKeyObjectMethods);
}
