// The graph of one fan's curve in the fan window: the curve of the fan's profile and, in Manual,
// three points that the user drags. The graph keeps the curve's temperatures five degrees apart
// and its duties rising with temperature: a dragged point pushes its neighbours along. It works
// in pixels of its plotting area, 495 for 100 degrees across and 246 for 100 % duty upwards,
// drawn over a grid labelled in degrees and percent, with the inner points' values in a line at
// its top.
#pragma once

#include <cstdint>
#include <vector>

#include "gui/framework/deferred_action.h"
#include "gui/framework/ref_ptr.h"
#include "gui/framework/view_ref.h"
#include "gui/framework/widget.h"
#include "gui/framework/widget_attribute_keys.h"
#include "gui/widgets/fan_points_layout.h"
#include "uefi/fan_table.h"

class SkCanvas;

inline constexpr int32_t kFanGraphWidth = 495;   // pixels for 100 degrees Celsius
inline constexpr int32_t kFanGraphHeight = 246;  // pixels for 100 % duty
inline constexpr int32_t kFanGraphPointCount = 5;

// A point's position in graph pixels as a temperature and a duty in percent, rounded.
int32_t FanGraphTemperature(int32_t x);
int32_t FanGraphDutyPercent(int32_t y);

class CFanCurveContainer final : public CWidget {
 public:
  // The colours of the curves.
  static constexpr uint32_t kAppliedColour = 0xFFCCCCCC;
  static constexpr uint32_t kDraggedColour = 0xFFFF0000;

  explicit CFanCurveContainer(CView* parent);

  CView* GetContainerView() const override { return inner_view_; }
  FAN_POINTS_LAYOUT* GetPointsLayout() const { return layout_.get(); }

  // Key 361 hands over a FAN_TABLE whose curves are in graph pixels; 364 and 365 the offsets of
  // the plotting area inside the graph.
  void ApplyAttributes(const ATTRIBUTE_NODE* list) override;
  void Draw(SkCanvas* canvas) override;
  bool MayDraw() const override { return true; }
  // The end of a point's drag: the tooltip goes, the graph counts as moved and reports event 9.
  void OnPointerUp(const POINTER_EVENT& event) override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;
  void OnNotify(uint32_t code) override;

  // What the points layout hands over: a point joins or leaves the plotting view.
  void AddPoint(CView* plot, CView* point);
  void RemovePoint(CView* plot, CView* point);
  // A point moved along x or y; the curve's rules move it or its neighbours again.
  void OnPointMovedX(CView* point);
  void OnPointMovedY(CView* point);
  // The temperature and duty of the point being dragged, beside the pointer.
  void ShowPointTooltip(CView* point);

  // The profile shown: the inner points can be dragged in Manual only.
  void SetMode(uint32_t mode);
  uint32_t GetMode() const { return mode_; }
  // The points' positions: five x, then five y.
  void GetPoints(int32_t (&out)[2 * kFanGraphPointCount]) const;
  // The points become the applied manual curve.
  void SavePoints();
  // In Manual the points go back to the applied manual curve; either way it is saved again.
  void RestorePoints();

  const FAN_TABLE& GetTable() const { return table_; }
  void SetTable(const FAN_TABLE& table);
  bool GetFanOff() const { return fan_off_; }
  void SetFanOff(bool fan_off) { fan_off_ = fan_off; }
  uint32_t GetCurveType() const { return curve_type_; }
  void SetCurveType(uint32_t type) { curve_type_ = type; }
  uint32_t GetFanId() const { return fan_id_; }
  bool IsMoved() const { return moved_; }
  void SetMoved(bool moved) { moved_ = moved; }

 private:
  // Calls the graph when a point moved along one axis.
  class CPointObserver final : public CDeferredAction {
   public:
    CPointObserver(CFanCurveContainer* graph, CView* point, bool x_axis)
        : graph_(graph), point_(point), x_axis_(x_axis) {}
    void Detach() { graph_ = nullptr; }
    CView* GetPoint() const { return point_; }
    void Action() override;

   private:
    CFanCurveContainer* graph_;
    CViewRef point_;
    bool x_axis_;
  };

  ~CFanCurveContainer() override;

  // Point i's position, or null when it is not in the list.
  CView* Point(int32_t index) const { return layout_->GetPoint(static_cast<uint16_t>(index)); }
  static void PreparePoint(CView* point);
  void MoveToTemperature(CView* point, int32_t degrees);
  void RequestLayout();
  // The degrees and percent lines under the curve, and the values of the curve's inner points.
  void DrawGrid(SkCanvas* canvas) const;
  void DrawReadout(SkCanvas* canvas, const int32_t (&x)[kFanGraphPointCount],
                   const int32_t (&y)[kFanGraphPointCount]) const;
  void DrawPolyline(SkCanvas* canvas, const int32_t (&x)[kFanGraphPointCount],
                    const int32_t (&y)[kFanGraphPointCount], uint32_t colour, bool manual) const;

  CViewRef inner_view_;
  CRef<FAN_POINTS_LAYOUT> layout_;
  std::vector<CRef<CPointObserver>> observers_;
  FAN_TABLE table_ = {};
  int32_t x_offset_ = 0;
  int32_t y_offset_ = 0;
  uint32_t mode_ = kFanModeManual;
  uint32_t curve_type_ = 0;
  uint32_t fan_id_ = 0;
  bool fan_off_ = false;
  bool moved_ = false;
};
