#include "gui/framework/animator.h"

#include "gui/framework/animation_manager.h"

double EaseLinear(double fraction) { return fraction; }

double EaseOutQuadratic(double fraction) { return fraction * (2.0 - fraction); }

double EaseInCubic(double fraction) { return fraction * fraction * fraction; }

CAnimator::CAnimator(uint32_t duration_ms, EasingFunction easing, CAnimatorListener* listener,
                     uint32_t argument)
    : easing_(easing != nullptr ? easing : EaseLinear), listener_(listener), argument_(argument) {
  record_.duration_ms = duration_ms;
  record_.listener = this;
}

CAnimator::~CAnimator() { CAnimationManager::GetInstance()->Remove(&record_); }

void CAnimator::Start() {
  if (listener_ != nullptr) listener_->OnAnimationStart(argument_);
  CAnimationManager::GetInstance()->Start(&record_);
}

void CAnimator::Stop() {
  record_.running = false;
  CAnimationManager::GetInstance()->Remove(&record_);
}

void CAnimator::OnStep(ANIMATION_RECORD* record, double progress) {
  if (listener_ != nullptr) listener_->OnAnimationStep(argument_, easing_(progress));
}

void CAnimator::OnFinished(ANIMATION_RECORD* record) {
  // A run that ends for good gives its slot back before the owner hears of it: the owner may
  // start it again, or be destroyed, in its end call.
  if (!record_.repeat && !record_.auto_reverse) Stop();
  if (listener_ != nullptr) listener_->OnAnimationEnd(argument_);
}
