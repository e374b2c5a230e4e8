// A piece of deferred work: a counted node of the deferred-update list whose action runs at the
// end of the pass in which it was marked. A node also serves as a view listener: the view's event
// marks it, and the work runs once however many events came.
#pragma once

#include <cstdint>

#include "gui/framework/view_listener.h"

class CDeferredAction : public CViewListener {
 public:
  CDeferredAction(const CDeferredAction&) = delete;
  CDeferredAction& operator=(const CDeferredAction&) = delete;

  void Retain() override { ++ref_count_; }
  void Release() override {
    if (--ref_count_ == 0) delete this;
  }
  // Marks the node pending, so the list runs its action in this pass.
  void Invoke() override { MarkPending(); }
  void MarkPending();
  bool IsPending() const { return pending_; }

  // The deferred work.
  virtual void Action() = 0;

 protected:
  // Links the node at the head of the list with one reference, its creator's.
  CDeferredAction();
  // Unlinks the node.
  ~CDeferredAction() override;

 private:
  friend class CDeferredUpdateList;

  CDeferredAction* next_ = nullptr;
  CDeferredAction* previous_ = nullptr;
  int32_t ref_count_ = 1;
  bool pending_ = false;
};
