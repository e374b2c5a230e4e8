#include "browser/text/timer_object.h"

#include <cstring>

#include "browser/lib/firmware_services.h"
#include "browser/lib/pool.h"
#include "uefi/key_code.h"

namespace {

// A keyboard that keeps reporting keys must not hold the reader: the burst is cut here.
constexpr UINTN kMaxDroppedKeys = 64;
constexpr UINTN kWaitEvents = 2;

void EFIAPI CountTick(EFI_EVENT, void* context) {
  auto* object = static_cast<TIMER_OBJECT*>(context);
  object->tick_counter = object->tick_counter + 1;
}

EFI_STATUS TimerDestroy(TIMER_OBJECT* object, bool free) {
  if (object == nullptr) return EFI_SUCCESS;
  CloseTimerEvent(&object->timer);
  if (free) FreePoolBuffer(object);
  return EFI_SUCCESS;
}

EFI_STATUS ClearAction(TIMER_OBJECT* object) {
  object->kind = kActionKindNone;
  std::memset(&object->data, 0, sizeof(object->data));
  return EFI_SUCCESS;
}

EFI_STATUS ReadAction(TIMER_OBJECT* object) {
  if (object->kind != kActionKindNone) return EFI_SUCCESS;
  const EFI_TPL previous = gBootServices->raise_tpl(TPL_CALLBACK);
  const uint32_t ticks = object->tick_counter;
  object->tick_counter = 0;
  gBootServices->restore_tpl(previous);
  if (ticks != 0) {
    object->kind = kActionKindTicks;
    object->data.ticks = ticks;
    return EFI_SUCCESS;
  }
  KEY_CODE_DATA key = {};
  const EFI_STATUS status = ReadTextKey(&key);
  if (EFI_ERROR(status)) return status;
  object->kind = kActionKindKey;
  object->data.key = key;
  return EFI_SUCCESS;
}

bool IsModifierOnly(const KEY_CODE_RECORD& key) {
  return (key.toggle_state & kKeyCodeStateExposed) != 0 && key.scan_code == 0 &&
         key.unicode_char == 0;
}

// Waits for the protocol's key event or the end of the key wait, whichever comes first.
void WaitForKeyOrTimeout(KEY_CODE_PROTOCOL* key_code) {
  EFI_EVENT timer = nullptr;
  if (EFI_ERROR(
          CreateTimerEvent(&timer, nullptr, nullptr, TimerRelative, kKeyWaitTime, TPL_CALLBACK))) {
    return;
  }
  EFI_EVENT events[kWaitEvents] = {timer, key_code->wait_for_key};
  UINTN index = 0;
  gBootServices->wait_for_event(key_code->wait_for_key != nullptr ? kWaitEvents : 1, events,
                                &index);
  CloseTimerEvent(&timer);
}

// The key-code protocol on the console input's handle, or null.
KEY_CODE_PROTOCOL* ConsoleKeyCode() {
  KEY_CODE_PROTOCOL* key_code = nullptr;
  if (EFI_ERROR(gBootServices->handle_protocol(gSystemTable->console_in_handle,
                                               &kKeyCodeProtocolGuid,
                                               reinterpret_cast<void**>(&key_code)))) {
    return nullptr;
  }
  return key_code;
}

}  // namespace

const TIMER_METHODS gTimerObjectMethods = {CreateTimerObject, TimerDestroy, ReadAction,
                                           ClearAction};

EFI_STATUS CreateTimerObject(TIMER_OBJECT** object) {
  if (object == nullptr) return EFI_INVALID_PARAMETER;
  const bool allocated = *object == nullptr;
  if (allocated) {
    *object = static_cast<TIMER_OBJECT*>(AllocZeroedBuffer(sizeof(TIMER_OBJECT)));
    if (*object == nullptr) return EFI_OUT_OF_RESOURCES;
  }
  (*object)->methods = &gTimerObjectMethods;
  const EFI_STATUS status = CreateTimerEvent(&(*object)->timer, CountTick, *object, TimerPeriodic,
                                             kTextTickPeriod, TPL_CALLBACK);
  if (EFI_ERROR(status) && allocated) FreeAndNull(object);
  return status;
}

EFI_STATUS ReadNextTextKey(KEY_CODE_DATA* key) {
  if (key == nullptr || gSystemTable == nullptr) return EFI_INVALID_PARAMETER;
  KEY_CODE_PROTOCOL* key_code = ConsoleKeyCode();
  if (key_code == nullptr) return EFI_NOT_FOUND;
  KEY_CODE_RECORD record = {};
  EFI_STATUS status = key_code->read_key(key_code, &record);
  if (EFI_ERROR(status)) {
    WaitForKeyOrTimeout(key_code);
    status = key_code->read_key(key_code, &record);
  }
  if (EFI_ERROR(status) || IsModifierOnly(record)) return EFI_NOT_READY;
  static_assert(sizeof(record) == sizeof(*key));
  std::memcpy(key, &record, sizeof(*key));
  return EFI_SUCCESS;
}

EFI_STATUS ReadTextKey(KEY_CODE_DATA* key) {
  const EFI_STATUS status = ReadNextTextKey(key);
  if (EFI_ERROR(status)) return status;
  KEY_CODE_PROTOCOL* key_code = ConsoleKeyCode();
  KEY_CODE_RECORD dropped = {};
  for (UINTN i = 0; i < kMaxDroppedKeys && !EFI_ERROR(key_code->read_key(key_code, &dropped));
       ++i) {
  }
  return EFI_SUCCESS;
}

EFI_STATUS CreateTimerEvent(EFI_EVENT* event, EFI_EVENT_NOTIFY notify, void* context,
                            EFI_TIMER_DELAY type, uint64_t trigger_time, EFI_TPL tpl) {
  if (event == nullptr) return EFI_INVALID_PARAMETER;
  const uint32_t kind = EVT_TIMER | (notify != nullptr ? EVT_NOTIFY_SIGNAL : 0);
  EFI_STATUS status = gBootServices->create_event(kind, tpl, notify, context, event);
  if (EFI_ERROR(status)) return status;
  status = gBootServices->set_timer(*event, type, trigger_time);
  if (EFI_ERROR(status)) CloseTimerEvent(event);
  return status;
}

void CloseTimerEvent(EFI_EVENT* event) {
  if (event == nullptr || *event == nullptr) return;
  gBootServices->set_timer(*event, TimerCancel, 0);
  gBootServices->close_event(*event);
  *event = nullptr;
}
