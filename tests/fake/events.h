// Events, timers and the task priority level of the fake firmware, over a virtual clock. Time
// moves only when the driver stalls, halts or waits, or when a test advances it, so a 10-second
// time-out costs nothing. Notify functions run at their own priority as soon as the current
// priority drops below it, as on real firmware; every misuse of an event or of the priority is
// reported.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "uefi/system_table.h"

class FakePool;

class FakeEvents {
 public:
  // A periodic or relative timer set to 0 fires at the next tick of the platform timer.
  static constexpr uint64_t kTimerTickNanoseconds = 10'000'000;
  // WaitForEvent gives up (and fails the test) after this much virtual time without its event.
  static constexpr uint64_t kDefaultWaitLimitNanoseconds = 600'000'000'000;

  explicit FakeEvents(FakePool& pool) : pool_(pool) {}

  // Boot services.
  EFI_STATUS CreateEvent(uint32_t type, EFI_TPL notify_tpl, EFI_EVENT_NOTIFY notify_function,
                         const void* notify_context, const EFI_GUID* event_group, EFI_EVENT* event);
  EFI_STATUS SetTimer(EFI_EVENT event, EFI_TIMER_DELAY type, uint64_t trigger_time);
  EFI_STATUS WaitForEvent(UINTN number_of_events, EFI_EVENT* events, UINTN* index);
  EFI_STATUS SignalEvent(EFI_EVENT event);
  EFI_STATUS CloseEvent(EFI_EVENT event);
  EFI_STATUS CheckEvent(EFI_EVENT event);
  EFI_TPL RaiseTpl(EFI_TPL new_tpl);
  void RestoreTpl(EFI_TPL old_tpl);
  void Stall(UINTN microseconds);
  void Halt();

  // Reports a call of `service` above the highest priority the standard allows for it.
  bool CheckTplAtMost(const char* service, EFI_TPL limit);
  EFI_TPL CurrentTpl() const { return current_tpl_; }

  // The virtual clock.
  uint64_t NowNanoseconds() const { return now_ns_; }
  void Advance(uint64_t nanoseconds);
  // Runs `action` (as an interrupt would, notifies and all) once the clock reaches now + delay.
  void At(uint64_t delay_nanoseconds, std::function<void()> action);
  // Called when a wait has nothing left to wait for; it returns false to give up the wait.
  void SetIdleHandler(std::function<bool()> handler) { idle_handler_ = std::move(handler); }
  void SetWaitLimit(uint64_t nanoseconds) { wait_limit_ns_ = nanoseconds; }

  // Events the fake makes for itself (a console's WaitForKey) are the platform's.
  EFI_EVENT CreatePlatformEvent(uint32_t type, EFI_TPL notify_tpl, EFI_EVENT_NOTIFY function,
                                void* context);
  bool IsOpen(EFI_EVENT event) const;
  // The events the driver created and has not closed.
  std::vector<EFI_EVENT> OpenDriverEvents() const;
  void SignalGroup(const EFI_GUID& group);
  bool IsSignaled(EFI_EVENT event) const;

 private:
  struct EVENT_RECORD {
    uint64_t id = 0;
    uint32_t type = 0;
    EFI_TPL notify_tpl = 0;
    EFI_EVENT_NOTIFY notify_function = nullptr;
    void* notify_context = nullptr;
    std::optional<EFI_GUID> group;
    bool signaled = false;
    bool queued = false;
    bool platform = false;
    std::optional<uint64_t> deadline_ns;
    uint64_t period_ns = 0;  // 0 for a relative timer.
  };
  struct SCHEDULED_ACTION {
    uint64_t due_ns;
    uint64_t sequence;
    std::function<void()> action;
  };

  EVENT_RECORD* Find(const char* service, EFI_EVENT event);
  EFI_EVENT Create(uint32_t type, EFI_TPL tpl, EFI_EVENT_NOTIFY function, void* context,
                   std::optional<EFI_GUID> group, bool platform);
  void SignalOne(EVENT_RECORD& event);
  void DispatchNotifies();
  std::optional<uint64_t> NextWakeNanoseconds() const;
  void FireDue(uint64_t up_to_ns);

  FakePool& pool_;
  std::map<uint64_t, EVENT_RECORD> events_;
  std::set<uint64_t> closed_;
  std::vector<uint64_t> queue_;  // notifies waiting for the priority to drop
  std::vector<SCHEDULED_ACTION> scheduled_;
  uint64_t next_id_ = 1;
  uint64_t next_sequence_ = 1;
  EFI_TPL current_tpl_ = TPL_APPLICATION;
  uint64_t now_ns_ = 0;
  uint64_t wait_limit_ns_ = kDefaultWaitLimitNanoseconds;
  std::function<bool()> idle_handler_;
};
