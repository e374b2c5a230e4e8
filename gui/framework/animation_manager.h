// Advances up to 400 running animations in the animation loop phase, and asks for another such
// phase as long as any of them runs. Animators put their records into a slot when they start and
// take them out themselves.
#pragma once

#include <cstdint>

#include "gui/framework/animation_record.h"
#include "gui/framework/loop_phase_handler.h"

inline constexpr int kAnimationSlots = 400;

class CAnimationManager final : public CLoopPhaseHandler {
 public:
  // Made on first use; registers itself for the animation phase.
  static CAnimationManager* GetInstance();

  // Starts `record` now: into the slot that holds it or the first free one (none free: it is not
  // driven). Returns whether it is driven.
  bool Start(ANIMATION_RECORD* record);
  // Takes `record` out of its slot.
  void Remove(ANIMATION_RECORD* record);
  bool IsRunning() const { return running_; }

  void OnLoopPhase(uint32_t phase, uint32_t parameter) override;
  // One tick at `now_ms`.
  void Tick(uint64_t now_ms);

 private:
  CAnimationManager();
  void Advance(ANIMATION_RECORD* record, uint64_t now_ms);

  ANIMATION_RECORD* slots_[kAnimationSlots] = {};
  int32_t phase_slot_ = -1;
  bool running_ = false;
};
