// Two containers the pointer drives: a panel that slides in from its top-right corner and out to
// the left, and rows of children rearranged by dragging, whose focus order follows the new places.
#include <vector>

#include "browser/engine/browser_action.h"
#include "gmock/gmock.h"
#include "gui/framework/application.h"
#include "gui/framework/focus_manager.h"
#include "gui/framework/pointer_dispatcher.h"
#include "gui/framework/ref_ptr.h"
#include "gui/framework/view.h"
#include "gui/framework/widget_attribute_keys.h"
#include "gui/widgets/pointer_tracking_container.h"
#include "gui/widgets/sliding_panel.h"
#include "tests/gui/widgets/widget_fixture.h"

namespace {

constexpr uint32_t kItemColour = 0xFF305070;

CWidget* AddItem(CView* parent, int32_t width, int32_t height) {
  CRef<CWidget> child = CRef<CWidget>::Adopt(new CWidget(parent));
  child->GetView()->SetWidth(width);
  child->GetView()->SetHeight(height);
  child->GetView()->SetBackgroundColor(kItemColour);
  child->SetFocusable(true);
  child->SetState(kWidgetNormal);
  child->RegisterFocusable();
  return child.get();
}

CView* Focused() { return CPointerDispatcher::GetInstance()->GetFocusManager()->GetFocusedView(); }

class SlidingPanel : public WidgetScenario {
 protected:
  static constexpr int32_t kHomeX = 700;
  static constexpr int32_t kHomeY = 100;

  void SetUp() override {
    WidgetScenario::SetUp();
    panel = CRef<CSlidingPanel>::Adopt(new CSlidingPanel(ContentRoot()));
    panel->GetView()->SetPosition(kHomeX, kHomeY);
    Bind(panel.get(),
         {LayoutRow(kViewId, kAttrWidth, 300), LayoutRow(kViewId, kAttrHeight, 200),
          LayoutRow(kViewId, kAttrBackgroundColor, 0xFF202838),
          LayoutRow(kViewId, kAttrOrientation, 0), LayoutRow(kViewId, kAttrLayoutStart, 10),
          LayoutRow(kViewId, kAttrLayoutSpacing, 8)});
    panel->SetState(kWidgetNormal);
    for (int i = 0; i < 3; ++i) items.push_back(AddItem(panel->GetContainerView(), 200, 40));
    Pass();
  }
  void MoveTo(int32_t x, int32_t y) {
    MovePointer(x, y);
    Pass();
  }

  CRef<CSlidingPanel> panel;
  std::vector<CWidget*> items;
};

TEST_F(SlidingPanel, TheTopRightCornerSlidesItInFromTheRightSlowlyAtFirst) {
  // Just outside the corner, on either side of it: nothing.
  MoveTo(kHomeX + 279, kHomeY + 5);
  MoveTo(kHomeX + 290, kHomeY + 21);
  EXPECT_FALSE(panel->IsOpen());

  MoveTo(kHomeX + 285, kHomeY + 5);
  EXPECT_TRUE(panel->IsSliding());
  Pass();
  EXPECT_EQ(panel->GetView()->GetX(), kHomeX + 300);
  // Cubic easing: less than an eighth of the way after half the time.
  Wait(350);
  EXPECT_GT(panel->GetView()->GetX(), kHomeX + 300 - 300 / 8 - 1);
  // While it slides, moving or leaving starts nothing.
  MoveTo(100, 100);
  Wait(400);
  EXPECT_FALSE(panel->IsSliding());
  EXPECT_TRUE(panel->IsOpen());
  EXPECT_EQ(panel->GetView()->GetX(), kHomeX);
  EXPECT_TRUE(panel->GetContainerView()->IsVisible());
  EXPECT_EQ(items[1]->GetView()->GetY(), 10 + 40 + 8);
  Picture("sliding_panel_open");
  EXPECT_TRUE(ScreenEqualsFullRepaint());
}

TEST_F(SlidingPanel, LeavingToTheLeftClosesItAndOnlyThatWay) {
  MoveTo(kHomeX + 285, kHomeY + 5);
  Wait(800);
  // Out over the top and back in: still open.
  MoveTo(kHomeX + 100, kHomeY - 10);
  MoveTo(kHomeX + 100, kHomeY + 50);
  EXPECT_TRUE(panel->IsOpen());
  MoveTo(kHomeX - 10, kHomeY + 50);
  EXPECT_FALSE(panel->IsOpen());
  Wait(800);
  EXPECT_FALSE(panel->GetView()->IsVisible());
  EXPECT_EQ(panel->GetView()->GetX(), kHomeX);
  EXPECT_EQ(Pixel(kHomeX + 50, kHomeY + 50) & 0xFFFFFF, 0u);
}

TEST_F(SlidingPanel, APanelRemovedWhileItSlidesIsNeverSteppedAgain) {
  MoveTo(kHomeX + 285, kHomeY + 5);
  ASSERT_TRUE(panel->IsSliding());
  CView* view = panel->GetView();
  panel = CRef<CSlidingPanel>();
  items.clear();
  ContentRoot()->RemoveChild(view);
  Wait(800);
  EXPECT_TRUE(ScreenEqualsFullRepaint());
}

TEST_F(SlidingPanel, UpAndDownWalkTheChildrenWithoutWrapping) {
  CApplication::GetInstance()->SetFocusView(items[0]->GetView());
  Pass();
  EXPECT_TRUE(panel->HandleKey(kActionDown));
  Pass();
  EXPECT_EQ(Focused(), items[1]->GetView());
  EXPECT_TRUE(panel->HandleKey(kActionUp));
  Pass();
  EXPECT_EQ(Focused(), items[0]->GetView());
  EXPECT_FALSE(panel->HandleKey(kActionUp));
  EXPECT_EQ(Focused(), items[0]->GetView());
}

class PointerTracking : public WidgetScenario {
 protected:
  static constexpr int32_t kX = 100;
  static constexpr int32_t kY = 100;

  void Make(int count) {
    box = CRef<CPointerTrackingContainer>::Adopt(new CPointerTrackingContainer(ContentRoot()));
    box->GetView()->SetPosition(kX, kY);
    Bind(box.get(),
         {LayoutRow(kViewId, kAttrWidth, 400), LayoutRow(kViewId, kAttrHeight, 300),
          LayoutRow(kViewId, kAttrLeftMargin, 10), LayoutRow(kViewId, kAttrTopMargin, 10),
          LayoutRow(kViewId, kAttrHorizontalSpacing, 10),
          LayoutRow(kViewId, kAttrVerticalSpacing, 10)});
    box->SetState(kWidgetNormal);
    for (int i = 0; i < count; ++i) items.push_back(AddItem(box->GetContainerView(), 100, 50));
    Pass();
  }
  // Presses the first child in its middle and moves it right in steps of 2 to `x`.
  void DragFirstTo(int32_t x, bool release) {
    int32_t at = kX + items[0]->GetView()->GetX() + 50;
    const int32_t y = kY + 35;
    MovePointer(at, y);
    Pass();
    PressLeft();
    Pass();
    while (at < kX + x + 50) {
      at += 2;
      MovePointer(at, y);
      Pass();
    }
    if (!release) return;
    ReleaseLeft();
    Pass();
  }
  CView* Item(int i) const { return items[i]->GetView(); }

  CRef<CPointerTrackingContainer> box;
  std::vector<CWidget*> items;
};

TEST_F(PointerTracking, ChildrenStandInRowsWithinTheMargins) {
  Make(4);
  EXPECT_EQ(Item(0)->GetX(), 10);
  EXPECT_EQ(Item(1)->GetX(), 120);
  EXPECT_EQ(Item(2)->GetX(), 230);
  // 340 + 100 + 10 passes the width of 400: a new row.
  EXPECT_EQ(Item(3)->GetX(), 10);
  EXPECT_EQ(Item(3)->GetY(), 70);
}

TEST_F(PointerTracking, TheDraggedChildTradesPlacesOnceItsEdgePassesTheNeighboursMiddle) {
  Make(3);
  DragFirstTo(66, false);
  EXPECT_EQ(Item(1)->GetX(), 120);
  DragFirstTo(70, false);
  EXPECT_EQ(Item(1)->GetX(), 10);
  ReleaseLeft();
  Pass();
  EXPECT_EQ(Item(0)->GetX(), 120);
  EXPECT_EQ(Item(0)->GetY(), 10);

  // The focus order is now B, A, C.
  CApplication::GetInstance()->SetFocusView(Item(1));
  Pass();
  EXPECT_TRUE(box->HandleKey(kActionRight));
  EXPECT_EQ(Focused(), Item(0));
  EXPECT_TRUE(box->HandleKey(kActionRight));
  EXPECT_EQ(Focused(), Item(2));
  EXPECT_FALSE(box->HandleKey(kActionRight));
  EXPECT_TRUE(box->HandleKey(kActionHome));
  EXPECT_EQ(Focused(), Item(1));
  EXPECT_TRUE(box->HandleKey(kActionEnd));
  EXPECT_EQ(Focused(), Item(2));
  Picture("pointer_tracking_after_drop");
}

TEST_F(PointerTracking, AReleaseWithoutAnExchangePutsTheChildBackAndTheMarginsHold) {
  Make(3);
  DragFirstTo(30, true);
  EXPECT_EQ(Item(0)->GetX(), 10);
  EXPECT_EQ(Item(1)->GetX(), 120);

  // Dragged up past the top margin, it is held there.
  MovePointer(kX + 60, kY + 35);
  Pass();
  PressLeft();
  Pass();
  for (int32_t y = kY + 33; y > kY - 40; y -= 3) {
    MovePointer(kX + 60, y);
    Pass();
  }
  EXPECT_EQ(Item(0)->GetY(), 10);
  ReleaseLeft();
  Pass();
}

}  // namespace
