// The list of deferred actions. Widgets mark nodes when something changed; once a pass the
// application flushes the list, running every marked node's action, again and again until a whole
// walk leaves nothing marked.
#pragma once

class CDeferredAction;

class CDeferredUpdateList {
 public:
  static CDeferredUpdateList* GetInstance();

  void Flush();
  void SetPending() { pending_ = true; }
  bool IsPending() const { return pending_; }

 private:
  friend class CDeferredAction;

  CDeferredUpdateList() = default;
  void Link(CDeferredAction* action);
  void Unlink(CDeferredAction* action);

  CDeferredAction* head_ = nullptr;
  bool pending_ = false;
};
