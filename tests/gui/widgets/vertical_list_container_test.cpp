// The vertical list as a person uses it: the arrow keys walk its rows and scroll the focused one
// into view, a long list shows where its shown part lies, and rows can come and go.
#include <vector>

#include "gtest/gtest.h"
#include "gui/framework/application.h"
#include "gui/framework/focus_chain.h"
#include "gui/framework/focus_manager.h"
#include "gui/framework/pointer_dispatcher.h"
#include "gui/framework/ref_ptr.h"
#include "gui/framework/view.h"
#include "gui/widgets/vertical_list_container.h"
#include "tests/gui/gui_scenario.h"
#include "uefi/key_code.h"

namespace {

constexpr int32_t kListX = 100;
constexpr int32_t kListY = 100;
constexpr int32_t kListWidth = 300;
constexpr int32_t kListHeight = 200;
constexpr int32_t kRowHeight = 30;
// Rows leave the right edge free, where the indicator is drawn.
constexpr int32_t kRowWidth = 260;
constexpr uint32_t kRowColour = 0xFF203040;
constexpr uint32_t kWhite = 0xFFFFFF;

class List : public GuiScenario {
 protected:
  CRef<CVerticalListContainer> MakeList(int rows, int32_t x = kListX) {
    CRef<CVerticalListContainer> list =
        CRef<CVerticalListContainer>::Adopt(new CVerticalListContainer(ContentRoot()));
    list->GetView()->SetPosition(x, kListY);
    list->GetView()->SetWidth(kListWidth);
    list->GetView()->SetHeight(kListHeight);
    for (int i = 0; i < rows; ++i) {
      CRef<CWidget> row = CRef<CWidget>::Adopt(new CWidget(list->GetContainerView()));
      row->GetView()->SetWidth(kRowWidth);
      row->GetView()->SetHeight(kRowHeight);
      row->GetView()->SetBackgroundColor(kRowColour);
      row->SetFocusable(true);
      row->SetState(kWidgetNormal);
      row->RegisterFocusable();
      row_views.push_back(row->GetView());
    }
    return list;
  }
  CView* Focused() const {
    return CPointerDispatcher::GetInstance()->GetFocusManager()->GetFocusedView();
  }
  // Whether the indicator's column shows white anywhere in the list.
  bool ShowsIndicator(int32_t list_x) const {
    for (int32_t y = kListY; y < kListY + kListHeight; ++y) {
      if ((Pixel(list_x + kListWidth - kIndicatorInset, y) & kWhite) == kWhite) return true;
    }
    return false;
  }
  // The rows of the indicator's column that show white, as [first, last].
  std::pair<int32_t, int32_t> IndicatorRows(int32_t list_x) const {
    int32_t first = -1;
    int32_t last = -1;
    for (int32_t y = kListY; y < kListY + kListHeight; ++y) {
      if ((Pixel(list_x + kListWidth - kIndicatorInset, y) & kWhite) != kWhite) continue;
      if (first < 0) first = y;
      last = y;
    }
    return {first, last};
  }

  std::vector<CView*> row_views;
};

TEST_F(List, DownScrollsTheFocusedRowIntoView) {
  CRef<CVerticalListContainer> list = MakeList(20);
  CApplication::GetInstance()->SetFocusView(row_views[0]);
  Pass();
  ASSERT_EQ(list->GetView()->GetCurrentChild(), row_views[0]);
  for (int i = 1; i <= 9; ++i) {
    Press(kScanDown);
    Pass();
    Wait(150);  // the scroll takes 100 ms
    ASSERT_EQ(Focused(), row_views[i]);
    const int32_t top = row_views[i]->GetScreenY();
    EXPECT_GE(top, kListY) << "row " << i;
    EXPECT_LE(top + kRowHeight, kListY + kListHeight) << "row " << i;
  }
  // Row 9 ends at 300 in the content, so the content has moved up by 100.
  EXPECT_EQ(list->GetContainerView()->GetY(), -100);
  Press(kScanUp);
  Pass();
  Wait(150);
  EXPECT_EQ(Focused(), row_views[8]);
  EXPECT_EQ(list->GetContainerView()->GetY(), -100);  // row 8 is still shown
  EXPECT_TRUE(ScreenEqualsFullRepaint());
}

TEST_F(List, HomeAndEndReachTheEnds) {
  CRef<CVerticalListContainer> list = MakeList(20);
  list->GetView()->SetShowMark(true);
  CApplication::GetInstance()->SetFocusView(row_views[3]);
  // The list marks the row its focus runs through.
  EXPECT_TRUE(static_cast<CWidget*>(row_views[3]->GetDelegate())->IsMarkedOnFocusPath());
  Press(kScanEnd);
  Pass();
  Wait(150);
  EXPECT_EQ(Focused(), row_views[19]);
  EXPECT_EQ(list->GetContainerView()->GetY(), kListHeight - 20 * kRowHeight);
  EXPECT_FALSE(static_cast<CWidget*>(row_views[3]->GetDelegate())->IsMarkedOnFocusPath());
  Press(kScanHome);
  Pass();
  Wait(150);
  EXPECT_EQ(Focused(), row_views[0]);
  EXPECT_EQ(list->GetContainerView()->GetY(), 0);
  // Up on the first row behaves as Home.
  Press(kScanUp);
  Pass();
  Wait(150);
  EXPECT_EQ(Focused(), row_views[0]);
}

TEST_F(List, PageKeysMoveByWholeRowsAndFocusTheFirstShown) {
  CRef<CVerticalListContainer> list = MakeList(20);
  CView* content = list->GetContainerView();
  CApplication::GetInstance()->SetFocusView(row_views[0]);
  // Page Up at the top does nothing.
  Press(kScanPageUp);
  Pass();
  EXPECT_EQ(content->GetY(), 0);
  // Row 6 (180 to 210) sticks out of the 200-pixel list: a page is the six rows above it.
  Press(kScanPageDown);
  Pass();
  EXPECT_EQ(content->GetY(), -180);
  EXPECT_EQ(Focused(), row_views[7]);  // row 6 starts at the list's top edge, not inside it
  Press(kScanPageUp);
  Pass();
  EXPECT_EQ(content->GetY(), 0);
  EXPECT_EQ(Focused(), row_views[1]);
}

TEST_F(List, DraggingAndFlingingStayWithinTheContent) {
  CRef<CVerticalListContainer> list = MakeList(20);
  CView* content = list->GetContainerView();
  Pass();
  MovePointer(150, 280);
  Pass();
  PressLeft();
  Pass();
  for (int i = 1; i <= 6; ++i) {
    stage_firmware().AdvanceTime(10);
    MovePointer(150, 280 - 30 * i);
    Pass();
  }
  EXPECT_EQ(content->GetY(), -180);
  ReleaseLeft();
  Pass();
  Wait(3000);
  EXPECT_EQ(content->GetY(), kListHeight - 20 * kRowHeight);  // the last row at the bottom

  // The thumb, 67 pixels at the bottom, drags the content three times as far the other way.
  const int32_t thumb_x = kListX + kListWidth - kIndicatorInset + 1;
  MovePointer(thumb_x, kListY + 190);
  Pass();
  PressLeft();
  Pass();
  ASSERT_TRUE(list->GetScrollView()->IsThumbDragging());
  MovePointer(thumb_x, kListY + 140);
  Pass();
  EXPECT_EQ(content->GetY(), -400 + 150);
  ReleaseLeft();
  Pass();
  EXPECT_TRUE(ScreenEqualsFullRepaint());
}

TEST_F(List, ALongListShowsAWhiteIndicatorAndOneThatFitsNone) {
  CRef<CVerticalListContainer> long_list = MakeList(20);
  CRef<CVerticalListContainer> short_list = MakeList(6, kListX + 400);  // exactly 180 of 200
  Pass();
  // 200 of 600 pixels shown: a thumb of 200 - 400 x 200 / 600 = 67 pixels at the top.
  EXPECT_EQ(IndicatorRows(kListX), std::make_pair(kListY, kListY + 66));
  // The indicator is three pixels wide, at width - 10.
  EXPECT_EQ(Pixel(kListX + kListWidth - kIndicatorInset + 2, kListY + 10) & kWhite, kWhite);
  EXPECT_NE(Pixel(kListX + kListWidth - kIndicatorInset + 3, kListY + 10) & kWhite, kWhite);
  EXPECT_NE(Pixel(kListX + kListWidth - kIndicatorInset - 1, kListY + 10) & kWhite, kWhite);
  EXPECT_FALSE(ShowsIndicator(kListX + 400));

  long_list->GetContainerView()->SetY(-300);
  Pass();
  Pass();
  // Scrolled to the middle: the thumb lies at 300 x 200 / 600 = 100.
  EXPECT_EQ(IndicatorRows(kListX), std::make_pair(kListY + 100, kListY + 166));
  EXPECT_TRUE(ScreenEqualsFullRepaint());
}

TEST_F(List, AListLongerThanTheThumbsProductsHoldStillPlacesItsThumb) {
  CRef<CVerticalListContainer> list = MakeList(0);
  // A row so long that its height times the list's passes 32 bits.
  constexpr int32_t kLongRow = 40'000'000;
  CView* row = new CView(list->GetContainerView());
  row->SetWidth(kRowWidth);
  row->SetHeight(kLongRow);
  Pass();
  // 200 of 40,000,000 pixels shown: the thumb is 200 - 199 = 1 pixel, at the top.
  EXPECT_EQ(IndicatorRows(kListX), std::make_pair(kListY, kListY));
  list->GetContainerView()->SetY(kListHeight - kLongRow);
  Pass();
  Pass();
  EXPECT_EQ(IndicatorRows(kListX),
            std::make_pair(kListY + kListHeight - 1, kListY + kListHeight - 1));
}

TEST_F(List, ARemovedRowLeavesTheLayoutAndTheFocus) {
  CRef<CVerticalListContainer> list = MakeList(5);
  CApplication::GetInstance()->SetFocusView(row_views[2]);
  CView* content = list->GetContainerView();
  ASSERT_EQ(list->GetBoxLayout()->GetOrderCount(), 5u);
  content->RemoveChild(row_views[2]);
  EXPECT_EQ(list->GetBoxLayout()->GetOrderCount(), 4u);
  EXPECT_EQ(row_views[3]->GetY(), 2 * kRowHeight);  // the rows close up
  EXPECT_EQ(content->GetHeight(), 4 * kRowHeight);
  EXPECT_EQ(list->GetView()->GetCurrentChild(), nullptr);
  EXPECT_EQ(gFocusChainView.get(), list->GetView());
  // Re-applying the order links no dead row back in.
  list->GetBoxLayout()->ApplyOrder(content);
  int children = 0;
  for (CView* child = content->GetFirstChild(); child; child = child->GetNextSibling()) {
    ++children;
  }
  EXPECT_EQ(children, 4);
  // With nothing focused the keys do no harm.
  Press(kScanDown);
  Pass();
  EXPECT_TRUE(ScreenEqualsFullRepaint());
}

}  // namespace
