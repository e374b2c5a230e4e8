// Pointer drags: a widget follows the pointer within its bounds, a fast release flings it on to
// them and no further, and a widget destroyed in the middle of a drag is never called again.
#include "gtest/gtest.h"
#include "gui/framework/application.h"
#include "gui/framework/drag_scroller.h"
#include "gui/framework/ref_ptr.h"
#include "gui/framework/view.h"
#include "gui/framework/widget.h"
#include "tests/gui/gui_scenario.h"

namespace {

class Drag : public GuiScenario {
 protected:
  // A 200 x 600 widget at the top of a 200 x 200 viewport at (100, 100); it scrolls vertically.
  void SetUp() override {
    GuiScenario::SetUp();
    viewport = new CView(ContentRoot());
    viewport->SetPosition(100, 100);
    viewport->SetWidth(200);
    viewport->SetHeight(200);
    viewport->SetClipChildren(true);
    widget = CRef<CWidget>::Adopt(new CWidget(viewport));
    widget->GetView()->SetWidth(200);
    widget->GetView()->SetHeight(600);
    widget->SetDragScroll(true);
    widget->drag_scroller().SetAxes(kDragY);
    widget->drag_scroller().SetLimits({.min_y = -400, .max_y = 0});
  }

  // Presses at (150, y), moves `steps` times by `step` pixels 10 ms apart, and releases.
  void Swipe(int32_t y, int32_t step, int steps) {
    MovePointer(150, y);
    Pass();
    PressLeft();
    Pass();
    for (int i = 1; i <= steps; ++i) {
      stage_firmware().AdvanceTime(10);
      MovePointer(150, y + i * step);
      Pass();
    }
    ReleaseLeft();
    Pass();
  }
  int32_t WidgetY() const { return widget->GetView()->GetY(); }

  CView* viewport = nullptr;
  CRef<CWidget> widget;
};

TEST_F(Drag, FollowsThePointerAndFlingsOnToItsBoundOnly) {
  Swipe(250, -20, 5);
  EXPECT_EQ(WidgetY(), -100);
  EXPECT_TRUE(widget->drag_scroller().IsFlinging());
  int32_t lowest = 0;
  for (int i = 0; i < 40; ++i) {
    Wait(100);
    lowest = std::min(lowest, WidgetY());
  }
  EXPECT_EQ(WidgetY(), -400);
  EXPECT_EQ(lowest, -400);
  EXPECT_FALSE(widget->drag_scroller().IsFlinging());
}

TEST_F(Drag, SlowOrShortDragsDoNotFling) {
  Swipe(250, -2, 5);  // ten pixels in all
  EXPECT_EQ(WidgetY(), -10);
  EXPECT_FALSE(widget->drag_scroller().IsFlinging());
  Swipe(250, -30, 4);  // four moves give no speed
  EXPECT_FALSE(widget->drag_scroller().IsFlinging());
  EXPECT_EQ(WidgetY(), -130);
}

TEST_F(Drag, ALimitOfMinusOneIsARealLimit) {
  // Content one pixel taller than its viewport may scroll by that pixel, no more.
  widget->drag_scroller().SetLimits({.min_y = -1, .max_y = 0});
  Swipe(250, -40, 5);
  Wait(3000);
  EXPECT_EQ(WidgetY(), -1);
}

TEST_F(Drag, AFlingRunsAsFarAsItsSpeedAllowsAndSnaps) {
  widget->drag_scroller().SetLimits({});
  widget->drag_scroller().SetDeceleration(kFlingDeceleration);
  // 7 pixels per 10 ms: 700 pixels per second, which runs on 175 pixels in half a second.
  Swipe(290, -7, 5);
  ASSERT_EQ(WidgetY(), -35);
  EXPECT_EQ(widget->drag_scroller().GetStopY(), -35 - 175);
  Wait(600);
  EXPECT_EQ(WidgetY(), -210);

  widget->drag_scroller().SetSnapSteps(0, 100);
  Swipe(290, -7, 5);
  EXPECT_EQ(widget->drag_scroller().GetStopY(), -400);  // -420 to the nearest 100
}

TEST_F(Drag, AWidgetDestroyedMidDragIsNeverCalledAgain) {
  CRef<CWidget> mover = CRef<CWidget>::Adopt(new CWidget(ContentRoot()));
  mover->GetView()->SetPosition(500, 500);
  mover->GetView()->SetWidth(50);
  mover->GetView()->SetHeight(50);
  mover->SetDragMove(true);
  MovePointer(510, 510);
  Pass();
  PressLeft();
  Pass();
  MovePointer(530, 540);
  Pass();
  ASSERT_EQ(mover->GetView()->GetX(), 520);
  ASSERT_TRUE(mover->drag_mover().IsActive());
  CWidget* gone = mover.get();
  mover = CRef<CWidget>();
  ContentRoot()->RemoveChild(gone->GetView());  // the last reference: the widget dies
  MovePointer(560, 560);
  Pass();
  ReleaseLeft();
  Pass();
  // All five listener slots are free again but the dispatcher's: four drags fit at once.
  CDragMover movers[4];
  for (CDragMover& other : movers) {
    other.SetTarget(viewport);
    EXPECT_TRUE(other.Begin(0, 0));
  }
  CDragMover fifth(viewport);
  EXPECT_FALSE(fifth.Begin(0, 0));
}

// A drag that finds every pointer slot taken does not follow the pointer, and its release does not
// fling on with the speed of the drag before.
TEST_F(Drag, ADragWithoutAPointerSlotNeitherMovesNorFlings) {
  widget->drag_scroller().SetLimits({});
  Swipe(290, -7, 5);
  Wait(600);
  ASSERT_EQ(WidgetY(), -210);
  struct BYSTANDER final : CPointerListener {};
  BYSTANDER others[4];
  CApplication* application = CApplication::GetInstance();
  for (BYSTANDER& other : others) ASSERT_GE(application->AddPointerListener(&other), 0);
  Swipe(290, -7, 5);
  EXPECT_FALSE(widget->drag_scroller().IsFlinging());
  Wait(600);
  EXPECT_EQ(WidgetY(), -210);
  for (BYSTANDER& other : others) application->RemovePointerListener(&other);
}

}  // namespace
