#include "gui/framework/animation_manager.h"

#include "gui/framework/application.h"
#include "gui/framework/millisecond_clock.h"

CAnimationManager* CAnimationManager::GetInstance() {
  static CAnimationManager* manager = new CAnimationManager();
  return manager;
}

CAnimationManager::CAnimationManager() {
  phase_slot_ = CApplication::GetInstance()->AddLoopPhaseHandler(this, kLoopPhaseAnimation, 0);
}

bool CAnimationManager::Start(ANIMATION_RECORD* record) {
  if (record == nullptr) return false;
  record->start_ms = NowMilliseconds();
  record->pause_start_ms = 0;
  record->running = true;
  int free_slot = -1;
  int own_slot = -1;
  for (int i = 0; i < kAnimationSlots && own_slot < 0; ++i) {
    if (slots_[i] == record) own_slot = i;
    if (slots_[i] == nullptr && free_slot < 0) free_slot = i;
  }
  if (own_slot < 0) {
    if (free_slot < 0) return false;
    slots_[free_slot] = record;
  }
  if (!running_) {
    CApplication::GetInstance()->RequestAnimationPhase();
    running_ = true;
  }
  return true;
}

void CAnimationManager::Remove(ANIMATION_RECORD* record) {
  for (ANIMATION_RECORD*& slot : slots_) {
    if (slot == record) slot = nullptr;
  }
}

void CAnimationManager::OnLoopPhase(uint32_t phase, uint32_t parameter) {
  if (phase == kLoopPhaseAnimation) Tick(NowMilliseconds());
}

void CAnimationManager::Tick(uint64_t now_ms) {
  bool active = false;
  for (int i = 0; i < kAnimationSlots; ++i) {
    ANIMATION_RECORD* record = slots_[i];
    if (record == nullptr) continue;
    Advance(record, now_ms);
    // A listener may have ended the animator, record and all; its slot is empty then.
    if (slots_[i] == record && record->running) active = true;
  }
  if (active) {
    CApplication::GetInstance()->RequestAnimationPhase();
    running_ = true;
  } else {
    running_ = false;
  }
}

void CAnimationManager::Advance(ANIMATION_RECORD* record, uint64_t now_ms) {
  // Each listener call may remove the record; after one, the record is touched only when it is
  // still in its slot.
  auto still_here = [&] {
    for (ANIMATION_RECORD* slot : slots_) {
      if (slot == record) return true;
    }
    return false;
  };
  record->last_tick_ms = now_ms;
  if (!record->running) {
    if (record->pause_start_ms == 0) record->pause_start_ms = now_ms;
    return;
  }
  if (record->pause_start_ms != 0) {
    record->start_ms += now_ms - record->pause_start_ms;
    record->pause_start_ms = 0;
  }
  const uint32_t elapsed = static_cast<uint32_t>(now_ms - record->start_ms);
  for (int marker = 0; marker < kAnimationMarkers; ++marker) {
    const uint32_t at = record->markers_ms[marker];
    if (at == kNoMarker || at > elapsed || record->listener == nullptr) continue;
    record->markers_ms[marker] = kNoMarker;
    record->listener->OnMarker(record, marker);
    if (!still_here()) return;
  }
  if (elapsed < record->delay_ms) return;  // no step before the delay has passed
  const uint32_t into_run = elapsed - record->delay_ms;
  if (into_run < record->duration_ms) {
    double progress = static_cast<double>(into_run) / record->duration_ms;
    if (record->reverse) progress = 1.0 - progress;
    record->progress = progress;
    if (record->listener != nullptr) record->listener->OnStep(record, progress);
    return;
  }
  record->progress = record->reverse ? 0.0 : 1.0;
  if (CAnimationListener* listener = record->listener) {
    record->progress = 1.0;
    listener->OnStep(record, 1.0);
    if (!still_here()) return;
    listener->OnFinished(record);
    if (!still_here()) return;
  }
  if (record->auto_reverse) {
    record->reverse = !record->reverse;
    record->start_ms = now_ms;
    if (record->listener != nullptr) record->listener->OnRepeated(record);
  } else if (record->repeat) {
    record->start_ms = now_ms;
  } else {
    record->running = false;
  }
}
