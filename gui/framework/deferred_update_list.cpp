#include "gui/framework/deferred_update_list.h"

#include "gui/framework/deferred_action.h"

CDeferredAction::CDeferredAction() { CDeferredUpdateList::GetInstance()->Link(this); }

CDeferredAction::~CDeferredAction() { CDeferredUpdateList::GetInstance()->Unlink(this); }

void CDeferredAction::MarkPending() {
  pending_ = true;
  CDeferredUpdateList::GetInstance()->SetPending();
}

CDeferredUpdateList* CDeferredUpdateList::GetInstance() {
  static CDeferredUpdateList* list = new CDeferredUpdateList();
  return list;
}

void CDeferredUpdateList::Link(CDeferredAction* action) {
  action->next_ = head_;
  action->previous_ = nullptr;
  if (head_ != nullptr) head_->previous_ = action;
  head_ = action;
}

void CDeferredUpdateList::Unlink(CDeferredAction* action) {
  if (action->previous_ != nullptr) {
    action->previous_->next_ = action->next_;
  } else if (head_ == action) {
    head_ = action->next_;
  }
  if (action->next_ != nullptr) action->next_->previous_ = action->previous_;
  action->next_ = action->previous_ = nullptr;
}

void CDeferredUpdateList::Flush() {
  while (pending_) {
    pending_ = false;
    for (CDeferredAction* node = head_; node != nullptr;) {
      if (!node->pending_) {
        node = node->next_;
        continue;
      }
      node->pending_ = false;
      // The action may release any node, its own included: it is held while it runs, and the
      // walk goes on from the head, since its successor may be gone.
      node->Retain();
      node->Action();
      node->Release();
      node = head_;
    }
  }
}
