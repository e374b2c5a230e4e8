// Places a view's children one after another without overlap: left to right from the top-left
// corner, stepping past space already taken and wrapping to a new row at the right edge; or, in
// the right-aligned mode, leftwards from the bottom-right corner. Layout-ignored children keep
// their place and count as taken space. Hidden children still take room.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "gui/framework/layout.h"
#include "gui/framework/view_ref.h"

enum FlowMode : int32_t {
  kFlowLeftToRight = 0,
  kFlowWrapKeys = 1,   // the container moves the focus on Tab too
  kFlowArrowKeys = 2,  // the container moves the focus on Left and Right
  kFlowRightAligned = 3,
};

class CFlowLayout final : public CLayout {
 public:
  // The gap a right-aligned row keeps between its children, and from the right edge.
  static constexpr int32_t kRightAlignedGap = 15;
  static constexpr int32_t kRightAlignedEdge = 10;

  // One reference, the creator's.
  static CFlowLayout* Create() { return new CFlowLayout(); }

  void SetLeftMargin(int32_t value) { left_margin_ = value; }
  void SetTopMargin(int32_t value) { top_margin_ = value; }
  void SetHorizontalSpacing(int32_t value) { horizontal_spacing_ = value; }
  void SetVerticalSpacing(int32_t value) { vertical_spacing_ = value; }
  void SetMode(int32_t mode) { mode_ = mode; }
  // The height of the leading run of shown children, with the top margin both ways; -1 before
  // the first layout.
  int32_t GetContentHeight() const { return content_height_; }
  size_t GetOrderCount() const { return order_.size(); }

  void Layout(CView* view) override;
  void ChildAdded(CView* view, CView* child) override;
  // Forgets the child, so that a later ApplyOrder cannot link it back.
  void ChildRemoved(CView* view, CView* child) override;
  void AppendChild(CView* child) override;
  void ApplyOrder(CView* view) override;

 private:
  CFlowLayout() = default;

  struct RECT {
    int32_t left, top, right, bottom;
  };
  static RECT RectOf(const CView* view);
  // The first taken rectangle that overlaps the candidate with positive area.
  static const RECT* FindOverlap(const std::vector<RECT>& taken, const RECT& candidate);
  void Place(CView* view, CView* child, std::vector<RECT>* taken) const;
  void UpdateContentHeight(CView* view);

  std::vector<CViewRef> order_;
  int32_t left_margin_ = 0;
  int32_t top_margin_ = 0;
  int32_t horizontal_spacing_ = 0;
  int32_t vertical_spacing_ = 0;
  int32_t content_height_ = -1;
  int32_t mode_ = kFlowLeftToRight;
  CView* leaving_ = nullptr;  // the child being removed, during its last layout
  bool placing_ = false;
};
