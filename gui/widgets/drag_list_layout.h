// Places a drag list's children one after another along one axis, and lets the pointer put them
// in another order: the child being dragged stays on its line and inside the margins, and trades
// places with a neighbour once it has moved half that neighbour's length past it. On release
// the layout works out the new order from the positions.
#pragma once

#include <cstdint>
#include <vector>

#include "gui/widgets/tracking_layout.h"

enum DragListAxis : int32_t {
  kDragListHorizontal = 0,
  kDragListVertical = 1,
};

class CDragListLayout final : public CTrackingLayout {
 public:
  // One reference, the creator's.
  static CDragListLayout* Create() { return new CDragListLayout(); }

  void SetAxis(int32_t axis) { axis_ = axis; }
  void SetMargin(int32_t margin) { margin_ = margin; }
  void SetSpacing(int32_t spacing) { spacing_ = spacing; }
  int32_t GetAxis() const { return axis_; }
  // The extent of the shown children with the margin at both ends; -1 before the first layout.
  int32_t GetContentHeight() const { return content_height_; }
  int32_t GetContentWidth() const { return content_width_; }

  void Layout(CView* view) override;
  void ChildAdded(CView* view, CView* child) override;

  // The children of `view` by position along the axis, the first in child order on a tie; each
  // child once, however its id repeats.
  std::vector<CView*> ComputeOrder(CView* view) const;

 private:
  CDragListLayout() = default;
  ~CDragListLayout() override = default;

  bool Vertical() const { return axis_ != kDragListHorizontal; }
  void OnTrackedMovedX() override;
  void OnTrackedMovedY() override;
  // The exchanges of a vertical list.
  void SwapDown(int32_t edge) { SwapForward(edge, true); }
  void SwapUp(int32_t edge) { SwapBackward(edge, true); }
  // Keeps the tracked child between the margins on the list's axis; false when it was inside.
  bool ClampAlongAxis(CView* tracked, CView* list);

  int32_t axis_ = kDragListHorizontal;
  int32_t margin_ = 0;
  int32_t spacing_ = 0;
  int32_t content_height_ = -1;
  int32_t content_width_ = -1;
};
