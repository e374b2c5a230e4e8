// The fan curve graph's rules as a dragged point meets them: temperatures stay five degrees
// apart and inside the curve's ends, duties never fall with rising temperature, and a point
// pushes the neighbours it passes.
#include <cstdint>
#include <vector>

#include "gtest/gtest.h"
#include "gui/framework/ref_ptr.h"
#include "gui/framework/view.h"
#include "gui/widgets/button.h"
#include "gui/widgets/fan_curve_container.h"
#include "tests/gui/widgets/widget_fixture.h"

namespace {

constexpr int32_t kGraphWidth = 515;
constexpr int32_t kGraphHeight = 266;
constexpr int32_t kPointSize = 21;

// Graph pixels of a temperature and of a duty in percent.
int32_t X(int32_t degrees) { return (degrees * kFanGraphWidth + 50) / 100; }
int32_t Y(int32_t percent) { return kFanGraphHeight - percent * kFanGraphHeight / 100; }

class FanCurveGraph : public WidgetScenario {
 protected:
  // A graph in Manual whose applied curve is 20, 35, 50, 65, 75 degrees at 20, 30, 50, 80, 100 %.
  void SetUp() override {
    WidgetScenario::SetUp();
    graph_ = CRef<CFanCurveContainer>::Adopt(new CFanCurveContainer(ContentRoot()));
    Bind(graph_.get(), {LayoutRow(kViewId, kAttrWidth, kGraphWidth),
                        LayoutRow(kViewId, kAttrHeight, kGraphHeight)});
    for (int i = 0; i < kFanGraphPointCount; ++i) {
      CRef<CButton> point = CRef<CButton>::Adopt(new CButton(graph_->GetContainerView()));
      point->GetView()->SetWidth(kPointSize);
      point->GetView()->SetHeight(kPointSize);
    }
    FAN_TABLE table = {};
    table.curves[kFanSlotManual] = {
        {uint32_t(X(20)), uint32_t(X(35)), uint32_t(X(50)), uint32_t(X(65)), uint32_t(X(75))},
        {uint32_t(Y(20)), uint32_t(Y(30)), uint32_t(Y(50)), uint32_t(Y(80)), uint32_t(Y(100))}};
    graph_->SetTable(table);
    graph_->SetMode(kFanModeManual);
    graph_->RestorePoints();
    Pass();
  }
  void TearDown() override {
    graph_ = {};
    WidgetScenario::TearDown();
  }
  CView* Point(uint16_t i) { return graph_->GetPointsLayout()->GetPoint(i); }
  int32_t Degrees(uint16_t i) { return FanGraphTemperature(Point(i)->GetX()); }

  CRef<CFanCurveContainer> graph_;
};

TEST_F(FanCurveGraph, ADraggedPointKeepsItsTemperatureBetweenItsNeighbours) {
  struct MOVE_CASE {
    const char* name;
    uint16_t point;
    int32_t to_degrees;
    int32_t expected;
  };
  for (const MOVE_CASE& move : std::vector<MOVE_CASE>{
           {"point 1 left of point 0 stops at the floor", 1, 10, 20},
           {"point 2 onto point 1 stands five degrees right of it", 2, 35, 40},
           {"point 2 onto point 3 stands five degrees left of it", 2, 64, 60},
           {"point 3 right of point 4 stops at 75 degrees", 3, 90, 75},
           {"point 2 between its neighbours stays where it was put", 2, 45, 45},
       }) {
    graph_->RestorePoints();
    Pass();
    Point(move.point)->SetX(X(move.to_degrees));
    Pass();
    EXPECT_EQ(Degrees(move.point), move.expected) << move.name;
  }
}

TEST_F(FanCurveGraph, ADutyPushesTheNeighboursItPassesAndStaysAboveTheFloor) {
  Point(2)->SetY(Y(90));  // above point 3's 80 %
  Pass();
  EXPECT_EQ(Point(3)->GetY(), Y(90)) << "point 3 went up with point 2";
  EXPECT_EQ(Point(1)->GetY(), Y(30)) << "point 1 stayed";

  graph_->RestorePoints();
  Pass();
  Point(2)->SetY(Y(25));  // below point 1's 30 %
  Pass();
  EXPECT_EQ(Point(1)->GetY(), Y(25)) << "point 1 came down with point 2";

  Point(1)->SetY(Y(5));  // below the fan's floor, point 0's 20 %
  Pass();
  EXPECT_EQ(Point(1)->GetY(), Y(20));
}

TEST_F(FanCurveGraph, OnlyManualShowsThePointsAndAReleaseReportsTheMove) {
  graph_->SetMode(kFanModeStandard);
  EXPECT_FALSE(Point(2)->IsVisible());
  Point(2)->SetX(X(64));
  Pass();
  EXPECT_EQ(Degrees(2), 64) << "no rule acts outside Manual";
  graph_->SetMode(kFanModeManual);
  EXPECT_FALSE(Point(0)->IsVisible());
  EXPECT_TRUE(Point(1)->IsVisible() && Point(2)->IsVisible() && Point(3)->IsVisible());
  EXPECT_FALSE(Point(4)->IsVisible());

  graph_->OnPointerUp({});
  EXPECT_TRUE(graph_->IsMoved());
  ASSERT_EQ(ReportedOf(9).size(), 1u);
  graph_->RestorePoints();
  EXPECT_FALSE(graph_->IsMoved());
}

}  // namespace
