// Serves the widgets' timers in ticks of 100 ms from one timer slot of the application. The first
// array calls views (the shown page's root view once a second); the second calls objects, by the
// ids that AddTimer hands out. A view entry forgets its view when the view is destroyed.
#pragma once

#include <cstdint>

#include "gui/framework/timer_callback.h"
#include "gui/framework/view_ref.h"

inline constexpr int kTimerTableEntries = 64;
inline constexpr int32_t kTimerTickMs = 100;
// Ids: 0 is none; bit 31 names an entry of the callback array; other ids name view entries.
inline constexpr uint32_t kNoTimer = 0;
inline constexpr uint32_t kCallbackTimerBit = 0x80000000;
inline constexpr uint32_t kTimerTableFull = 0xFFFFFFFF;

// A view entry: the front end writes these directly.
struct VIEW_TIMER_ENTRY {
  bool active = false;
  CViewRef target;  // cleared when the view dies; the entry then stops
  uint32_t period_ticks = 0;
  uint32_t countdown = 0;
  uint32_t id = 0;  // passed to the target's OnTimer
};

class CTimerTable final : public CTimerCallback {
 public:
  static CTimerTable* GetInstance();

  // Returns kCallbackTimerBit plus the entry's index, or kTimerTableFull.
  uint32_t AddTimer(CTimerCallback* target, uint32_t period_ticks);
  // Ends the timer that `id` names; ids of no entry (0, kTimerTableFull) do nothing.
  void RemoveTimer(uint32_t id);
  VIEW_TIMER_ENTRY& GetViewTimer(int index) { return view_timers_[index]; }

  // One tick: every view entry, then every callback entry.
  void OnTimerTick() override;

 private:
  struct CALLBACK_TIMER_ENTRY {
    bool active = false;
    CTimerCallback* target = nullptr;
    uint32_t period_ticks = 0;
    uint32_t countdown = 0;
  };

  CTimerTable();

  VIEW_TIMER_ENTRY view_timers_[kTimerTableEntries];
  CALLBACK_TIMER_ENTRY callback_timers_[kTimerTableEntries];
  int32_t application_slot_ = -1;
};
