// A timed animation that a widget owns: the animation manager ticks it once a pass and it hands
// each step, eased, to its owner's listener. Moves, slides, fades and flings are animators.
#pragma once

#include <cstdint>

#include "gui/framework/animation_record.h"

// Maps the linear fraction of an animation (0 to 1) to the eased one.
using EasingFunction = double (*)(double fraction);
double EaseLinear(double fraction);
// Fast at first, slowing to the end: t x (2 - t).
double EaseOutQuadratic(double fraction);
// Slow at first: t cubed.
double EaseInCubic(double fraction);

// What an animator's owner hears. `argument` is the value the owner gave the animator.
class CAnimatorListener {
 public:
  virtual void OnAnimationStart(uint32_t argument) {}
  virtual void OnAnimationEnd(uint32_t argument) {}
  virtual void OnAnimationStep(uint32_t argument, double eased) {}

 protected:
  virtual ~CAnimatorListener() = default;
};

class CAnimator final : private CAnimationListener {
 public:
  CAnimator(uint32_t duration_ms, EasingFunction easing, CAnimatorListener* listener,
            uint32_t argument = 0);
  // Leaves the manager's table, so a dying owner is never stepped.
  ~CAnimator() override;
  CAnimator(const CAnimator&) = delete;
  CAnimator& operator=(const CAnimator&) = delete;

  // From now: tells the listener, then takes the slot it already holds or a free one. A full
  // table leaves it undriven.
  void Start();
  // Stops without an end call and gives the slot back.
  void Stop();
  bool IsRunning() const { return record_.running; }

  void SetDuration(uint32_t duration_ms) { record_.duration_ms = duration_ms; }
  uint32_t GetDuration() const { return record_.duration_ms; }
  void SetEasing(EasingFunction easing) { easing_ = easing; }
  void SetRepeat(bool repeat) { record_.repeat = repeat; }
  void SetAutoReverse(bool auto_reverse) { record_.auto_reverse = auto_reverse; }
  void SetReverse(bool reverse) { record_.reverse = reverse; }
  const ANIMATION_RECORD& GetRecord() const { return record_; }

 private:
  void OnFinished(ANIMATION_RECORD* record) override;
  void OnStep(ANIMATION_RECORD* record, double progress) override;

  ANIMATION_RECORD record_;
  EasingFunction easing_;
  CAnimatorListener* listener_;
  uint32_t argument_;
};
