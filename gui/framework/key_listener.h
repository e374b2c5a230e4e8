// What the application hands key actions and focus-list requests to. The focus manager is the
// standing key listener; every operation has an empty default.
#pragma once

#include <cstdint>

class CView;

// What CKeyListener::FindFocusable looks for, relative to the focus list.
enum FocusQuery : uint32_t {
  kFocusPrevious = 1,    // nearest focusable entry before the focused one
  kFocusNext = 2,        // nearest focusable entry after the focused one
  kFocusFirstEntry = 3,  // first entry, focusable or not
  kFocusLastEntry = 4,   // last entry, focusable or not
  kFocusLastFocusable = 5,
  kFocusFirstFocusable = 6,
  kFocusCurrent = 7,  // the focused entry
};

class CKeyListener {
 public:
  virtual void HandleKeyAction(uint32_t action) {}
  virtual void RegisterFocusable(CView* view, bool focusable) {}
  virtual void FocusFirst() {}
  virtual void ReorderFocusables(CView* const* views, uint32_t count) {}
  virtual void InsertFocusablesAfter(CView* view, CView* const* views, uint32_t count) {}
  virtual void RemoveFocusablesAfter(CView* view, CView* const* views, uint32_t count) {}
  virtual void ClearFocusables() {}
  virtual void EnsureFocus() {}
  virtual void SetFocus(CView* view) {}
  virtual void Blur(CView* view) {}
  // Writes the view found into `found`; leaves it as it was when nothing is found.
  virtual void FindFocusable(uint32_t kind, CView** found) {}

 protected:
  virtual ~CKeyListener() = default;
};
