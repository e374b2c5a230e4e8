// A deferred action whose work is one call on a stored target: how a widget has a view event
// (a move, a size change, a layout run) call one of its operations once, at the next flush of
// the deferred-update list. The target clears the call when it dies, so a node that outlives it
// (held by a view, pending in the list) calls nothing.
#pragma once

#include "gui/framework/deferred_action.h"

template <typename T>
class CDeferredCall final : public CDeferredAction {
 public:
  using Operation = void (T::*)();

  // One reference, the creator's.
  static CDeferredCall* Create(T* target, Operation operation) {
    return new CDeferredCall(target, operation);
  }

  void Detach() { target_ = nullptr; }
  void Action() override {
    if (target_ != nullptr) (target_->*operation_)();
  }

 private:
  CDeferredCall(T* target, Operation operation) : target_(target), operation_(operation) {}

  T* target_;
  Operation operation_;
};
