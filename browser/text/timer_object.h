// The action source of every modal text-mode loop: one action at a time, a key read from the
// console or the count of 100-ms ticks that passed, offered to the controls' HandleAction and
// cleared by whichever control consumed it. Also the key reader and the timer helpers under it.
#pragma once

#include <cstddef>

#include "browser/engine/key_code_data.h"
#include "uefi/base.h"
#include "uefi/system_table.h"

enum TEXT_ACTION_KIND : uint16_t {
  kActionKindNone = 0,
  kActionKindKey = 1,
  kActionKindTicks = 2,
  kActionKindPointer = 3,
};

struct TEXT_POINTER_EVENT {
  uint32_t row;
  uint32_t column;
  uint32_t button_event;
};

struct TIMER_OBJECT;

struct TIMER_METHODS {
  EFI_STATUS (*create)(TIMER_OBJECT** object);
  EFI_STATUS (*destroy)(TIMER_OBJECT* object, bool free);
  // EFI_SUCCESS with an action held; EFI_NOT_READY when nothing happened within the key wait;
  // another error when there is no way to read keys (the loop must end then).
  EFI_STATUS (*read_action)(TIMER_OBJECT* object);
  EFI_STATUS (*clear_action)(TIMER_OBJECT* object);
};

struct TIMER_OBJECT {
  const TIMER_METHODS* methods;
  uint16_t kind;  // TEXT_ACTION_KIND
  union {
    KEY_CODE_DATA key;
    uint32_t ticks;
    TEXT_POINTER_EVENT pointer;
  } data;
  volatile uint32_t tick_counter;  // counted by the timer's notification
  EFI_EVENT timer;
};
static_assert(sizeof(KEY_CODE_DATA) == 20);

extern const TIMER_METHODS gTimerObjectMethods;

inline constexpr uint64_t kTextTickPeriod = 1'000'000;  // 100 ms in 100-ns units
inline constexpr uint64_t kKeyWaitTime = 500'000;       // 50 ms in 100-ns units

EFI_STATUS CreateTimerObject(TIMER_OBJECT** object);
inline EFI_STATUS DestroyTimerObject(TIMER_OBJECT* object) {
  return object != nullptr ? object->methods->destroy(object, true) : EFI_SUCCESS;
}

// Waits at most 50 ms for a key of the console input's key-code protocol. EFI_NOT_READY when none
// came (or only a modifier); EFI_NOT_FOUND when the console input has no key-code protocol. Only
// the first key of a burst counts: the keys pending after it are read and dropped.
EFI_STATUS ReadTextKey(KEY_CODE_DATA* key);
// The same wait for one key, but the keys pending after it stay queued for the next read: for
// typed text, where every key of a burst counts.
EFI_STATUS ReadNextTextKey(KEY_CODE_DATA* key);

// A timer event, with a notification when `notify` is given; `type` is TimerPeriodic or
// TimerRelative, `trigger_time` in 100-ns units. When the timer cannot be set the event is closed.
EFI_STATUS CreateTimerEvent(EFI_EVENT* event, EFI_EVENT_NOTIFY notify, void* context,
                            EFI_TIMER_DELAY type, uint64_t trigger_time, EFI_TPL tpl);
// Cancels and closes the event when there is one, and clears the handle.
void CloseTimerEvent(EFI_EVENT* event);

// Owns a TIMER_OBJECT for the length of a loop.
class TimerObjectPtr {
 public:
  TimerObjectPtr() = default;
  TimerObjectPtr(const TimerObjectPtr&) = delete;
  TimerObjectPtr& operator=(const TimerObjectPtr&) = delete;
  ~TimerObjectPtr() { DestroyTimerObject(object_); }
  EFI_STATUS Create() { return CreateTimerObject(&object_); }
  TIMER_OBJECT* get() const { return object_; }
  TIMER_OBJECT* operator->() const { return object_; }

 private:
  TIMER_OBJECT* object_ = nullptr;
};
