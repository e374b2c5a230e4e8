// The standing key listener: the list of focusable views in registration order, the focused
// entry, and the routing of each key action to the focused view and then up its parents. An
// entry forgets itself when its view is destroyed, and the focus with it.
#pragma once

#include <cstdint>

#include "gui/framework/key_listener.h"
#include "gui/framework/view_ref.h"

class CFocusManager final : public CKeyListener {
 public:
  // Made together with the pointer dispatcher (CPointerDispatcher::GetInstance).
  CFocusManager();

  void HandleKeyAction(uint32_t action) override;
  void RegisterFocusable(CView* view, bool focusable) override;
  void FocusFirst() override;
  void ReorderFocusables(CView* const* views, uint32_t count) override;
  void InsertFocusablesAfter(CView* view, CView* const* views, uint32_t count) override;
  void RemoveFocusablesAfter(CView* view, CView* const* views, uint32_t count) override;
  void ClearFocusables() override;
  void EnsureFocus() override;
  void SetFocus(CView* view) override;
  void Blur(CView* view) override;
  void FindFocusable(uint32_t kind, CView** found) override;

  // The focused view, or null.
  CView* GetFocusedView() const;
  // Whether `view` has an entry.
  bool IsRegistered(const CView* view) const { return FindEntry(view) != nullptr; }

 private:
  class FocusEntry;

  FocusEntry* FindEntry(const CView* view) const;
  void Append(FocusEntry* entry);
  void Unlink(FocusEntry* entry);
  // Drops an entry whose view is gone; the focus goes with it, without a focus-out.
  void Forget(FocusEntry* entry);
  // Frees the entries from `first` through `last` (already unlinked), clearing the focus when it
  // was among them.
  void FreeRun(FocusEntry* first, FocusEntry* last);

  FocusEntry* first_ = nullptr;
  FocusEntry* last_ = nullptr;
  FocusEntry* focused_ = nullptr;
  int32_t slot_ = -1;
};
