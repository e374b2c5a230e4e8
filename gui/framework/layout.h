// The interface of a layout object: what places a view's children. A view holds one counted
// reference to its layout and tells it about children as they come and go.
#pragma once

#include <cstdint>

class CView;

class CLayout {
 public:
  CLayout(const CLayout&) = delete;
  CLayout& operator=(const CLayout&) = delete;

  // Places the children of `view`.
  virtual void Layout(CView* view) {}
  // `child` was just added to `view`; it is already linked.
  virtual void ChildAdded(CView* view, CView* child) {}
  // `child` is about to leave `view`; it is still linked and alive. The layout must drop every
  // record of it here.
  virtual void ChildRemoved(CView* view, CView* child) {}
  // Puts `view` at the end of the layout's own order list.
  virtual void AppendChild(CView* view) {}
  // Makes the child chain of `view` follow the layout's order list, then lays it out.
  virtual void ApplyOrder(CView* view) {}

  void Retain() { ++ref_count_; }
  void Release() {
    if (--ref_count_ == 0) delete this;
  }

 protected:
  // A new layout has one reference, its creator's.
  CLayout() = default;
  virtual ~CLayout() = default;

 private:
  int32_t ref_count_ = 1;
};
