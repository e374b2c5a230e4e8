// The layout object of a fan curve graph's points: it places nothing itself, but hands every
// point that joins or leaves the plotting view to the graph, keeps the points in the order they
// came (coolest first) and says whether they may be dragged now.
#pragma once

#include <cstdint>

#include "gui/framework/layout.h"
#include "gui/framework/view_ref.h"

class CFanCurveContainer;

// Five points make a curve; a few spare places, and no more.
inline constexpr uint16_t kFanPointsRoom = 11;

class FAN_POINTS_LAYOUT final : public CLayout {
 public:
  // One reference, the creator's. `owner` is told of the points as they come and go.
  static FAN_POINTS_LAYOUT* Create(CFanCurveContainer* owner) {
    return new FAN_POINTS_LAYOUT(owner);
  }
  // The graph is going: nothing is told to it any more.
  void Detach() { owner_ = nullptr; }

  void ChildAdded(CView* view, CView* child) override;
  void ChildRemoved(CView* view, CView* child) override;

  // Appends a point; false when the list is full.
  bool AppendPoint(CView* point);
  void DropPoint(CView* point);
  uint16_t GetPointCount() const { return count_; }
  CView* GetPoint(uint16_t index) const { return index < count_ ? points_[index].get() : nullptr; }
  // The index of `point` in the list, or -1.
  int32_t IndexOf(const CView* point) const;

  CView* GetPlotView() const { return plot_view_; }
  void SetPlotView(CView* view) { plot_view_ = view; }
  bool IsEditable() const { return editable_; }
  void SetEditable(bool editable) { editable_ = editable; }

 private:
  explicit FAN_POINTS_LAYOUT(CFanCurveContainer* owner) : owner_(owner) {}
  ~FAN_POINTS_LAYOUT() override = default;

  CFanCurveContainer* owner_;
  CViewRef plot_view_;
  CViewRef points_[kFanPointsRoom];
  uint16_t count_ = 0;
  bool editable_ = true;
};
