// Stacks a view's children along one axis: the first at the start offset, each next one after
// the one before plus the spacing. Hidden and layout-ignored children take no room. The layout
// also keeps its own order of the children, which ApplyOrder makes the view's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "gui/framework/layout.h"
#include "gui/framework/view_ref.h"

// The order list grows by this many entries at a time.
inline constexpr size_t kBoxLayoutGrowth = 200;

class CBoxLayout final : public CLayout {
 public:
  // One reference, the creator's. `vertical` stacks top to bottom, else left to right.
  static CBoxLayout* Create(bool vertical, int32_t start, int32_t spacing) {
    return new CBoxLayout(vertical, start, spacing);
  }

  void SetVertical(bool vertical) { vertical_ = vertical; }
  void SetStart(int32_t start) { start_ = start; }
  void SetSpacing(int32_t spacing) { spacing_ = spacing; }
  int32_t GetStart() const { return start_; }
  int32_t GetSpacing() const { return spacing_; }
  // The children in the layout's order, and the room reserved for them.
  size_t GetOrderCount() const { return order_.size(); }
  CView* GetOrderEntry(size_t index) const { return order_[index]; }
  size_t GetOrderCapacity() const { return order_.capacity(); }

  void Layout(CView* view) override;
  void ChildAdded(CView* view, CView* child) override;
  // Drops the child's entry, so nothing can link it back into the view.
  void ChildRemoved(CView* view, CView* child) override;
  void AppendChild(CView* child) override;
  void ApplyOrder(CView* view) override;

 private:
  CBoxLayout(bool vertical, int32_t start, int32_t spacing)
      : start_(start), spacing_(spacing), vertical_(vertical) {
    order_.reserve(kBoxLayoutGrowth);
  }

  std::vector<CViewRef> order_;
  int32_t start_;
  int32_t spacing_;
  bool vertical_;
  // Placing one child moves it, which asks its parent to lay out again; that nested call finds
  // the placement under way and leaves it to the outer one.
  bool placing_ = false;
};
