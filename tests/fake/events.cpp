/*
 * Keeps a virtual clock, a current TPL and a table of events, and runs notify functions from
 * whichever call makes them runnable. Signals from services, timers and groups meet in SignalOne,
 * which marks an event and may queue its id; DispatchNotifies then calls what the current TPL lets
 * through. Advance moves the clock through FireDue, which stops at the due times on the way, and
 * Stall, Halt and WaitForEvent are built on it. Notify functions and scheduled actions may
 * re-enter these methods and close events, so a record pointer must not be used after one has run.
 */
#include "tests/fake/events.h"

#include <algorithm>

#include "tests/fake/pool.h"
#include "tests/fake/violation.h"
#include "uefi/event_group.h"

namespace {

// Event handles are opaque numbers that are never reused, so a closed event stays recognisable.
constexpr uintptr_t kEventHandleBase = 0xE7E0000000;
constexpr uintptr_t kEventHandleStride = 0x10;
constexpr uint64_t kNanosecondsPerTimerTick = 100;  // SetTimer counts in 100 ns.
constexpr uint64_t kNanosecondsPerMicrosecond = 1000;
// Bounds the work of one wait, so that a zero-period timer cannot spin a test forever.
constexpr uint64_t kMaxWakesPerWait = 10'000'000;

// Ids start at 1, so the first event gets the handle 0xE7E0000010.
EFI_EVENT HandleOf(uint64_t id) {
  return reinterpret_cast<EFI_EVENT>(kEventHandleBase + id * kEventHandleStride);
}

// Gives 0, which is never issued as an id, for a value below the base or off the stride:
// 0xE7E0000025 leaves a remainder of 5. A value that passes may still name no event, so callers
// look the id up in events_.
uint64_t IdOf(EFI_EVENT event) {
  const uintptr_t value = reinterpret_cast<uintptr_t>(event);
  if (value < kEventHandleBase || (value - kEventHandleBase) % kEventHandleStride != 0) return 0;
  return (value - kEventHandleBase) / kEventHandleStride;
}

// DispatchNotifies runs a notify only above the current TPL, so one at TPL_APPLICATION would never
// run while the driver is at that level.
bool IsNotifyTpl(EFI_TPL tpl) { return tpl > TPL_APPLICATION && tpl < TPL_HIGH_LEVEL; }

}  // namespace

// The pointer stays valid while other events come and go, because events_ is a std::map, but not
// once this event is closed.
FakeEvents::EVENT_RECORD* FakeEvents::Find(const char* service, EFI_EVENT event) {
  const uint64_t id = IdOf(event);
  if (auto found = events_.find(id); found != events_.end()) return &found->second;
  if (closed_.count(id) != 0) {
    ReportViolation(std::string(service) + " on an event that was already closed");
  } else {
    ReportViolation(std::string(service) + " on a value that is not an event");
  }
  return nullptr;
}

EFI_EVENT FakeEvents::Create(uint32_t type, EFI_TPL tpl, EFI_EVENT_NOTIFY function, void* context,
                             std::optional<EFI_GUID> group, bool platform) {
  EVENT_RECORD record;
  record.id = next_id_++;
  record.type = type;
  record.notify_tpl = tpl;
  record.notify_function = function;
  record.notify_context = context;
  record.group = group;
  record.platform = platform;
  events_[record.id] = record;
  return HandleOf(record.id);
}

// A call at too high a TPL is reported and still carried out, while bad arguments are refused.
// *event is written on success only.
EFI_STATUS FakeEvents::CreateEvent(uint32_t type, EFI_TPL notify_tpl,
                                   EFI_EVENT_NOTIFY notify_function, const void* notify_context,
                                   const EFI_GUID* event_group, EFI_EVENT* event) {
  CheckTplAtMost("CreateEvent", TPL_NOTIFY);
  if (event == nullptr) return EFI_INVALID_PARAMETER;
  const bool wait = (type & EVT_NOTIFY_WAIT) != 0;
  const bool signal = (type & EVT_NOTIFY_SIGNAL) != 0;
  if (wait && signal) {
    ReportViolation("CreateEvent with both EVT_NOTIFY_WAIT and EVT_NOTIFY_SIGNAL");
    return EFI_INVALID_PARAMETER;
  }
  // An event with neither notify flag skips this check. Its function is stored but not called,
  // since SignalOne and CheckEvent queue notify events only.
  if ((wait || signal) && (notify_function == nullptr || !IsNotifyTpl(notify_tpl))) {
    ReportViolation("CreateEvent of a notify event without a function or at TPL " +
                    std::to_string(notify_tpl));
    return EFI_INVALID_PARAMETER;
  }
  if (!pool_.TakeAllocation()) return EFI_OUT_OF_RESOURCES;
  std::optional<EFI_GUID> group;
  if (event_group != nullptr) group = *event_group;
  // The group is what lets SignalGroup reach this event when boot services end. The type already
  // implies that group, so a caller may not pass one as well.
  if (type == EVT_SIGNAL_EXIT_BOOT_SERVICES) {
    if (group) return EFI_INVALID_PARAMETER;
    group = kEventGroupExitBootServicesGuid;
  }
  *event = Create(type, notify_tpl, notify_function, const_cast<void*>(notify_context), group,
                  /*platform=*/false);
  return EFI_SUCCESS;
}

// Goes past the argument checks and the pool's allocation count of CreateEvent. The platform mark
// keeps the event out of OpenDriverEvents.
EFI_EVENT FakeEvents::CreatePlatformEvent(uint32_t type, EFI_TPL notify_tpl,
                                          EFI_EVENT_NOTIFY function, void* context) {
  return Create(type, notify_tpl, function, context, std::nullopt, /*platform=*/true);
}

EFI_STATUS FakeEvents::SetTimer(EFI_EVENT event, EFI_TIMER_DELAY type, uint64_t trigger_time) {
  CheckTplAtMost("SetTimer", TPL_NOTIFY);
  EVENT_RECORD* record = Find("SetTimer", event);
  if (record == nullptr) return EFI_INVALID_PARAMETER;
  if ((record->type & EVT_TIMER) == 0) {
    ReportViolation("SetTimer on an event created without EVT_TIMER");
    return EFI_INVALID_PARAMETER;
  }
  // A trigger time of 50,000 gives 5,000,000 ns, which is 5 ms.
  uint64_t delay_ns = trigger_time * kNanosecondsPerTimerTick;
  // Besides giving the next-tick delay, this keeps period_ns above zero for a periodic timer;
  // FireDue takes a zero period as a one-shot.
  if (delay_ns == 0) delay_ns = kTimerTickNanoseconds;
  switch (type) {
    case TimerCancel:
      // Cancelling stops later expiries only: a signal already set or a notify already queued
      // stays.
      record->deadline_ns.reset();
      return EFI_SUCCESS;
    case TimerPeriodic:
      record->deadline_ns = now_ns_ + delay_ns;
      record->period_ns = delay_ns;
      return EFI_SUCCESS;
    case TimerRelative:
      record->deadline_ns = now_ns_ + delay_ns;
      record->period_ns = 0;
      return EFI_SUCCESS;
  }
  return EFI_INVALID_PARAMETER;
}

// A signal is a latch, not a count: a timer that expires twice while the TPL holds its notify back
// gives one call. Nothing runs here, so the caller must call DispatchNotifies afterwards.
void FakeEvents::SignalOne(EVENT_RECORD& event) {
  if (event.signaled) return;
  event.signaled = true;
  if ((event.type & EVT_NOTIFY_SIGNAL) != 0 && !event.queued) {
    event.queued = true;
    queue_.push_back(event.id);
  }
}

EFI_STATUS FakeEvents::SignalEvent(EFI_EVENT event) {
  EVENT_RECORD* record = Find("SignalEvent", event);
  if (record == nullptr) return EFI_INVALID_PARAMETER;
  if (record->group) {
    SignalGroup(*record->group);
    return EFI_SUCCESS;
  }
  SignalOne(*record);
  DispatchNotifies();
  return EFI_SUCCESS;
}

// Marks the whole group before the first notify runs. Dispatching inside the loop would let a
// notify close an event and break the iteration.
void FakeEvents::SignalGroup(const EFI_GUID& group) {
  for (auto& [id, record] : events_) {
    if (record.group && *record.group == group) SignalOne(record);
  }
  DispatchNotifies();
}

EFI_STATUS FakeEvents::CloseEvent(EFI_EVENT event) {
  CheckTplAtMost("CloseEvent", TPL_NOTIFY);
  EVENT_RECORD* record = Find("CloseEvent", event);
  if (record == nullptr) return EFI_INVALID_PARAMETER;
  // The record dies with the erase below, so its id is copied first.
  const uint64_t id = record->id;
  events_.erase(id);
  closed_.insert(id);
  // DispatchNotifies looks up queued ids with at(), which throws for a missing event, so a pending
  // notify has to go with its event.
  std::erase(queue_, id);
  return EFI_SUCCESS;
}

// A successful check uses the signal up: the next one returns EFI_NOT_READY until the event is
// signalled again.
EFI_STATUS FakeEvents::CheckEvent(EFI_EVENT event) {
  CheckTplAtMost("CheckEvent", TPL_NOTIFY);
  EVENT_RECORD* record = Find("CheckEvent", event);
  if (record == nullptr) return EFI_INVALID_PARAMETER;
  if ((record->type & EVT_NOTIFY_SIGNAL) != 0) {
    ReportViolation("CheckEvent on an EVT_NOTIFY_SIGNAL event");
    return EFI_INVALID_PARAMETER;
  }
  const uint64_t id = record->id;
  // At a TPL not below the event's own, the notify stays queued and the check finds nothing yet;
  // the queued flag keeps further checks from adding it twice.
  if (!record->signaled && (record->type & EVT_NOTIFY_WAIT) != 0 && !record->queued) {
    // A wait event's notify function runs when somebody checks it; it may signal the event.
    record->queued = true;
    queue_.push_back(id);
    DispatchNotifies();
  }
  // The notify may have closed the event, so it is looked up again by id.
  auto found = events_.find(id);
  if (found == events_.end() || !found->second.signaled) return EFI_NOT_READY;
  found->second.signaled = false;
  return EFI_SUCCESS;
}

// Polls the events in array order, so the lowest ready index wins, then jumps the clock to the
// next wake and polls again.
EFI_STATUS FakeEvents::WaitForEvent(UINTN number_of_events, EFI_EVENT* events, UINTN* index) {
  if (current_tpl_ != TPL_APPLICATION) {
    ReportViolation("WaitForEvent at TPL " + std::to_string(current_tpl_) +
                    "; it is allowed at TPL_APPLICATION only");
    return EFI_UNSUPPORTED;
  }
  if (number_of_events == 0 || events == nullptr || index == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  const uint64_t give_up_ns = now_ns_ + wait_limit_ns_;
  // A periodic timer of 100 ns uses up these rounds after one virtual second.
  for (uint64_t wakes = 0; wakes < kMaxWakesPerWait; ++wakes) {
    for (UINTN i = 0; i < number_of_events; ++i) {
      const EFI_STATUS status = CheckEvent(events[i]);
      // An error ends the wait as well: for a closed event the caller gets EFI_INVALID_PARAMETER
      // and that event's index.
      if (status == EFI_NOT_READY) continue;
      *index = i;
      return status;
    }
    const std::optional<uint64_t> wake = NextWakeNanoseconds();
    if (wake && *wake <= give_up_ns) {
      Advance(*wake - now_ns_);
      continue;
    }
    // Reached when nothing is due within the limit. A handler that returns true gets the events
    // polled again.
    if (idle_handler_ && idle_handler_()) continue;
    break;
  }
  ReportViolation("WaitForEvent waits forever: nothing scheduled would signal its events");
  return EFI_NOT_READY;
}

bool FakeEvents::CheckTplAtMost(const char* service, EFI_TPL limit) {
  if (current_tpl_ <= limit) return true;
  ReportViolation(std::string(service) + " called at TPL " + std::to_string(current_tpl_) +
                  "; the standard allows it up to TPL " + std::to_string(limit));
  return false;
}

// A refused raise also returns the current TPL, so the caller's matching RestoreTpl changes
// nothing.
EFI_TPL FakeEvents::RaiseTpl(EFI_TPL new_tpl) {
  const EFI_TPL old_tpl = current_tpl_;
  if (new_tpl < current_tpl_) {
    ReportViolation("RaiseTPL to " + std::to_string(new_tpl) + " from the higher TPL " +
                    std::to_string(current_tpl_));
    return old_tpl;
  }
  if (new_tpl > TPL_HIGH_LEVEL) {
    ReportViolation("RaiseTPL to " + std::to_string(new_tpl) + ", above TPL_HIGH_LEVEL");
    return old_tpl;
  }
  current_tpl_ = new_tpl;
  return old_tpl;
}

// Notifies held back by the old level run before this returns: going from 16 to 4 releases one
// waiting at 8.
void FakeEvents::RestoreTpl(EFI_TPL old_tpl) {
  if (old_tpl > current_tpl_) {
    ReportViolation("RestoreTPL to " + std::to_string(old_tpl) + " from the lower TPL " +
                    std::to_string(current_tpl_));
    return;
  }
  current_tpl_ = old_tpl;
  DispatchNotifies();
}

// Takes the highest TPL first and, by the strict comparison, the oldest among equals. At TPL 4
// with 8, 16 and 8 queued, the 16 runs first, then the two 8s in order.
void FakeEvents::DispatchNotifies() {
  for (;;) {
    auto best = queue_.end();
    EFI_TPL best_tpl = current_tpl_;
    for (auto it = queue_.begin(); it != queue_.end(); ++it) {
      const EFI_TPL tpl = events_.at(*it).notify_tpl;
      if (tpl > best_tpl) {
        best = it;
        best_tpl = tpl;
      }
    }
    if (best == queue_.end()) return;
    // The record must be fetched before the erase, which invalidates best.
    EVENT_RECORD& record = events_.at(*best);
    queue_.erase(best);
    // Both flags are cleared before the call, so the function can signal its own event again and
    // be queued anew.
    record.queued = false;
    if ((record.type & EVT_NOTIFY_SIGNAL) != 0) record.signaled = false;
    // The notify function may close its own event, so nothing of the record is used after it.
    const EFI_EVENT_NOTIFY function = record.notify_function;
    void* const context = record.notify_context;
    const EFI_EVENT handle = HandleOf(record.id);
    const EFI_TPL saved_tpl = current_tpl_;
    current_tpl_ = best_tpl;
    function(handle, context);
    if (current_tpl_ != best_tpl) {
      ReportViolation("a notify function returned at TPL " + std::to_string(current_tpl_) +
                      " instead of its own TPL " + std::to_string(best_tpl));
    }
    current_tpl_ = saved_tpl;
  }
}

std::optional<uint64_t> FakeEvents::NextWakeNanoseconds() const {
  std::optional<uint64_t> next;
  for (const auto& [id, record] : events_) {
    if (record.deadline_ns && (!next || *record.deadline_ns < *next)) next = record.deadline_ns;
  }
  for (const SCHEDULED_ACTION& scheduled : scheduled_) {
    if (!next || scheduled.due_ns < *next) next = scheduled.due_ns;
  }
  return next;
}

// Steps the clock from one due time to the next, so that callbacks see the time they were due.
// Work due exactly at up_to_ns is included.
void FakeEvents::FireDue(uint64_t up_to_ns) {
  for (;;) {
    const std::optional<uint64_t> wake = NextWakeNanoseconds();
    if (!wake || *wake > up_to_ns) return;
    now_ns_ = std::max(now_ns_, *wake);
    // Actions with the same due time run in the order At received them, and ahead of timers due at
    // that moment.
    auto action = std::min_element(scheduled_.begin(), scheduled_.end(),
                                   [](const SCHEDULED_ACTION& a, const SCHEDULED_ACTION& b) {
                                     return a.due_ns != b.due_ns ? a.due_ns < b.due_ns
                                                                 : a.sequence < b.sequence;
                                   });
    if (action != scheduled_.end() && action->due_ns <= now_ns_) {
      // The action is moved out and erased before it runs, because it may call At and reallocate
      // scheduled_.
      std::function<void()> run = std::move(action->action);
      scheduled_.erase(action);
      run();
      DispatchNotifies();
      continue;
    }
    for (auto& [id, record] : events_) {
      if (!record.deadline_ns || *record.deadline_ns > now_ns_) continue;
      // Rearming counts from the old deadline, not from now, so a 10 ms timer keeps to 10, 20, 30
      // ms without drift. It happens before the notify, which may then cancel or reset the timer.
      if (record.period_ns != 0) {
        *record.deadline_ns += record.period_ns;
      } else {
        record.deadline_ns.reset();
      }
      SignalOne(record);
    }
    DispatchNotifies();
  }
}

void FakeEvents::Advance(uint64_t nanoseconds) {
  const uint64_t target = now_ns_ + nanoseconds;
  FireDue(target);
  now_ns_ = target;
}

// Even a delay of 0 does not run the action here; it waits for the next move of the clock.
void FakeEvents::At(uint64_t delay_nanoseconds, std::function<void()> action) {
  scheduled_.push_back({now_ns_ + delay_nanoseconds, next_sequence_++, std::move(action)});
}

void FakeEvents::Stall(UINTN microseconds) { Advance(microseconds * kNanosecondsPerMicrosecond); }

// Ends at the earlier of the next wake and the next tick, which lies strictly ahead: from 25 ms to
// 30 ms, from 30 ms to 40 ms, or to 27 ms if a timer is due then.
void FakeEvents::Halt() {
  const std::optional<uint64_t> wake = NextWakeNanoseconds();
  const uint64_t next_tick = (now_ns_ / kTimerTickNanoseconds + 1) * kTimerTickNanoseconds;
  Advance((wake && *wake < next_tick ? *wake : next_tick) - now_ns_);
}

bool FakeEvents::IsOpen(EFI_EVENT event) const { return events_.count(IdOf(event)) != 0; }

// For an EVT_NOTIFY_SIGNAL event this is true only while its notify is still queued. Closed and
// foreign handles give false.
bool FakeEvents::IsSignaled(EFI_EVENT event) const {
  auto found = events_.find(IdOf(event));
  return found != events_.end() && found->second.signaled;
}

std::vector<EFI_EVENT> FakeEvents::OpenDriverEvents() const {
  std::vector<EFI_EVENT> open;
  for (const auto& [id, record] : events_) {
    if (!record.platform) open.push_back(HandleOf(id));
  }
  return open;
}
