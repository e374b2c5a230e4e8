// What a control invokes when it is activated: a small counted object that a list line, a button
// or a switch holds, and that hands one integer (a line index, a requested state) to the handler
// of the control it was made for. The listener holds its control weakly, through the control's
// view, so a line may outlive its list without calling into a destroyed one.
#pragma once

#include <cstdint>

#include "gui/framework/element.h"
#include "gui/framework/view.h"
#include "gui/framework/view_ref.h"

class CEventListener {
 public:
  CEventListener(const CEventListener&) = delete;
  CEventListener& operator=(const CEventListener&) = delete;

  void Retain() { ++ref_count_; }
  void Release() {
    if (--ref_count_ == 0) delete this;
  }
  int32_t GetReferenceCount() const { return ref_count_; }
  // Calls the handler; nothing once the control is gone.
  virtual void Invoke(int32_t argument) = 0;

 protected:
  // One reference, the creator's.
  CEventListener() = default;
  virtual ~CEventListener() = default;

 private:
  int32_t ref_count_ = 1;
};

// A listener that calls `Handler` of the element of type T that owns `target`.
template <typename T, void (T::*Handler)(int32_t)>
class CEventListenerFor final : public CEventListener {
 public:
  explicit CEventListenerFor(T* target) : target_view_(target->GetView()) {}

  void Invoke(int32_t argument) override {
    CView* view = target_view_;
    if (view == nullptr || view->GetDelegate() == nullptr) return;
    (static_cast<T*>(view->GetDelegate())->*Handler)(argument);
  }

 private:
  ~CEventListenerFor() override = default;

  CViewRef target_view_;
};
