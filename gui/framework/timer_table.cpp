/*
 * Runs both timer arrays from one application slot: a tick counts down the active entries that
 * have a target, and an entry that reaches zero reloads its period before its target is called.
 * The table registers itself with the application when it is first asked for.
 */
#include "gui/framework/timer_table.h"

#include "gui/framework/application.h"
#include "gui/framework/ref_ptr.h"
#include "gui/framework/view.h"

namespace {
constexpr uint32_t kTimerIndexMask = 0x7FFFFFFF;
}  // namespace

CTimerTable* CTimerTable::GetInstance() {
  static CTimerTable* table = new CTimerTable();
  return table;
}

CTimerTable::CTimerTable() {
  application_slot_ = CApplication::GetInstance()->AddTimer(this, kTimerTickMs);
}

uint32_t CTimerTable::AddTimer(CTimerCallback* target, uint32_t period_ticks) {
  for (int i = 0; i < kTimerTableEntries; ++i) {
    CALLBACK_TIMER_ENTRY& entry = callback_timers_[i];
    if (entry.active) continue;
    // The countdown starts at a full period: 10 ticks of 100 ms give the first call after a
    // second.
    entry = {true, target, period_ticks, period_ticks};
    return kCallbackTimerBit + static_cast<uint32_t>(i);
  }
  return kTimerTableFull;
}

void CTimerTable::RemoveTimer(uint32_t id) {
  if (id == kNoTimer) return;
  // kTimerTableFull becomes 0x7FFFFFFF here, which the range check below refuses.
  const uint32_t index = id & kTimerIndexMask;
  if (index >= kTimerTableEntries) return;
  if ((id & kCallbackTimerBit) != 0) {
    callback_timers_[index].active = false;
  } else {
    view_timers_[index].active = false;
  }
}

void CTimerTable::OnTimerTick() {
  for (VIEW_TIMER_ENTRY& entry : view_timers_) {
    if (!entry.active) continue;
    if (entry.target == nullptr) {
      entry.active = false;  // its view is gone
      continue;
    }
    if (--entry.countdown != 0) continue;
    entry.countdown = entry.period_ticks;
    // Keeps the view alive if its handler drops the last other reference.
    CRef<CView> target(entry.target.get());
    target->OnTimer(entry.id);
  }
  for (CALLBACK_TIMER_ENTRY& entry : callback_timers_) {
    if (!entry.active || entry.target == nullptr) continue;
    if (--entry.countdown != 0) continue;
    entry.countdown = entry.period_ticks;
    entry.target->OnTimerTick();
  }
}
