// Containers as a window uses them: a right-aligned key-hint bar, a flow that forgets a removed
// child, a progress bar, and a drag list reordered with the pointer.
#include <algorithm>
#include <cstring>
#include <vector>

#include "gmock/gmock.h"
#include "gui/framework/application.h"
#include "gui/framework/attribute_list.h"
#include "gui/framework/focus_manager.h"
#include "gui/framework/pointer_dispatcher.h"
#include "gui/framework/ref_ptr.h"
#include "gui/framework/view.h"
#include "gui/framework/widget.h"
#include "gui/framework/widget_attribute_keys.h"
#include "gui/widgets/drag_list_container.h"
#include "gui/widgets/flow_container.h"
#include "gui/widgets/progress_bar.h"
#include "tests/gui/gui_scenario.h"
#include "uefi/key_code.h"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

constexpr uint32_t kItemColour = 0xFF305070;
constexpr uint32_t kRgb = 0xFFFFFF;

// The returned pointer is borrowed: the local reference ends on return, and the widget then lives
// by its place under `parent`. Don't use it after the child has been removed.
CWidget* AddChild(CView* parent, int32_t width, int32_t height) {
  CRef<CWidget> child = CRef<CWidget>::Adopt(new CWidget(parent));
  child->GetView()->SetWidth(width);
  child->GetView()->SetHeight(height);
  child->GetView()->SetBackgroundColor(kItemColour);
  return child.get();
}

class Containers : public GuiScenario {};

TEST_F(Containers, ARightAlignedFlowEndsTenPixelsFromTheRightEdge) {
  CRef<CFlowContainer> bar = CRef<CFlowContainer>::Adopt(new CFlowContainer(ContentRoot()));
  bar->GetView()->SetPosition(0, 708);
  bar->GetView()->SetWidth(1024);
  bar->GetView()->SetHeight(29);
  bar->GetFlowLayout()->SetMode(kFlowRightAligned);
  CView* flow = bar->GetContainerView();
  CWidget* before = AddChild(flow, 60, 29);
  CWidget* last = AddChild(flow, 80, 29);
  Pass();
  // The right edge is 1024 - 10 = 1014, so the 80 wide child starts at 934. The one before it ends
  // at 859 + 60 = 919, which leaves a gap of 15 although the test sets no spacing.
  EXPECT_EQ(last->GetView()->GetX(), 934);
  EXPECT_EQ(before->GetView()->GetX(), 859);
  EXPECT_EQ(before->GetView()->GetY(), 0);
  WriteScreenPng("flow_right_aligned.png");
}

TEST_F(Containers, AFlowWrapsForgetsARemovedChildAndEndsWithNegativeSpacing) {
  CRef<CFlowContainer> box = CRef<CFlowContainer>::Adopt(new CFlowContainer(ContentRoot()));
  box->GetView()->SetWidth(250);
  box->GetView()->SetHeight(200);
  CFlowLayout* layout = box->GetFlowLayout();
  layout->SetHorizontalSpacing(5);
  layout->SetVerticalSpacing(5);
  CView* flow = box->GetContainerView();
  CWidget* a = AddChild(flow, 100, 20);
  CWidget* b = AddChild(flow, 100, 20);
  CWidget* c = AddChild(flow, 100, 20);
  // In a width of 250 the second child takes 105 to 205. The third would end at 310, so it wraps
  // to x 0 and y 20 + 5 = 25. No pass is needed before these positions can be read.
  EXPECT_EQ(b->GetView()->GetX(), 105);
  EXPECT_EQ(c->GetView()->GetX(), 0);
  EXPECT_EQ(c->GetView()->GetY(), 25);

  // The layout keeps an order of its own beside the view's children. If the removed child stayed
  // in it, ApplyOrder could put that view back; with two entries left, the third child moves up to
  // x 105.
  flow->RemoveChild(b->GetView());
  EXPECT_EQ(layout->GetOrderCount(), 2u);
  layout->ApplyOrder(flow);
  EXPECT_EQ(flow->GetFirstChild(), a->GetView());
  EXPECT_EQ(flow->GetLastChild(), c->GetView());
  EXPECT_EQ(c->GetView()->GetX(), 105);

  // With -300 each step is 100 - 300 = -200, so a loop that waits for the position to reach an
  // edge would never finish. The last check also keeps the child from being placed above the top.
  layout->SetHorizontalSpacing(-300);
  layout->SetVerticalSpacing(-300);
  layout->Layout(flow);  // must end
  EXPECT_GE(c->GetView()->GetY() + c->GetView()->GetHeight(), 20);
}

TEST_F(Containers, AProgressBarFillsItsShareInOrange) {
  CRef<CProgressBar> bar = CRef<CProgressBar>::Adopt(new CProgressBar(ContentRoot()));
  bar->GetView()->SetPosition(100, 100);
  bar->GetView()->SetWidth(400);
  bar->GetView()->SetHeight(20);
  // Counts along one row through the middle of the bar, comparing colours without their top byte.
  auto orange_pixels = [&] {
    int count = 0;
    for (int32_t x = 100; x < 500; ++x)
      count += (Pixel(x, 110) & kRgb) == (CProgressBar::kBarColor & kRgb);
    return count;
  };
  uint32_t value = 50;
  // A maximum of 0 counts as 100. The full bar below covers 398 of the 400 pixels, and half of
  // that is the 199 expected here.
  bar->SetValue(&value, 0);
  Pass();
  EXPECT_EQ(orange_pixels(), 199);
  EXPECT_EQ(Pixel(450, 110) & kRgb, CProgressBar::kEmptyColor & kRgb);
  WriteScreenPng("progress_bar_50.png");
  value = 100;
  bar->SetValue(&value, 100);
  Pass();
  EXPECT_EQ(orange_pixels(), 398);
  // A value whose hundredfold does not fit 32 bits is still a share of its maximum.
  value = 0x80000000u;
  // 0x80000000 of 0xFFFFFFFF is a hair over one half, so the fill is 199 again. Multiplying by 100
  // in 32 bits would wrap to 0 and leave the bar empty.
  bar->SetValue(&value, 0xFFFFFFFFu);
  Pass();
  EXPECT_EQ(orange_pixels(), 199);
}

// The layout's background replaces the empty colour, but its foreground does not replace the
// orange. At 25 the fill covers about 99 pixels and ends near x 200, so x 150 lies inside it and x
// 450 outside.
TEST_F(Containers, AProgressBarOnALayoutsBackgroundStillFillsInOrange) {
  constexpr uint32_t kViewId = 7;
  constexpr uint32_t kBackground = 0xFF0A1020;
  constexpr uint32_t kIgnoredForeground = 0xFF1CECFE;
  const LAYOUT_ROW rows[] = {LayoutRow(kViewId, kAttrBackgroundColor, kBackground),
                             LayoutRow(kViewId, kAttrForegroundColor, kIgnoredForeground),
                             LayoutViewEnd(kViewId)};
  ATTRIBUTE_NODE* attributes = nullptr;
  ASSERT_TRUE(BuildAttributeList(&attributes, rows));
  CRef<CProgressBar> bar = CRef<CProgressBar>::Adopt(new CProgressBar(ContentRoot()));
  bar->GetView()->SetPosition(100, 100);
  bar->GetView()->SetWidth(400);
  bar->GetView()->SetHeight(20);
  bar->ApplyAttributes(attributes);
  // Before a value the bar wears the background too, so nothing shows as filled.
  EXPECT_EQ(bar->GetBarView()->GetBackgroundColor(), kBackground);
  const uint32_t value = 25;
  bar->SetValue(&value, 0);
  Pass();
  EXPECT_EQ(Pixel(150, 110) & kRgb, CProgressBar::kBarColor & kRgb);
  EXPECT_EQ(Pixel(450, 110) & kRgb, kBackground & kRgb);
  FreeAttributeList(&attributes);
}

// The callback is a plain function, so it finds the running test's list through these. Make sets
// both before it installs the callback.
std::vector<std::vector<uint16_t>>* gOrders = nullptr;
size_t gItemCount = 0;

// On activation `extra` points at 16-bit indexes despite its type, and no length comes with them.
// gItemCount therefore has to equal the count that the list's value named, or the copy would read
// too few or too many.
void RecordOrder(uint64_t context, WIDGET_EVENT* event, int32_t* extra) {
  if (event->code != kEventActivated) return;
  const auto* indexes = reinterpret_cast<const uint16_t*>(extra);
  gOrders->emplace_back(indexes, indexes + gItemCount);
}

// Make builds a list of equal items and installs the recorder, DragFirstDown plays the pointer,
// and each reported order ends up in `orders`. A test calls Make first, since `items` and `list`
// are empty until then.
class DragList : public GuiScenario {
 protected:
  static constexpr int32_t kListX = 100;
  static constexpr int32_t kListY = 100;
  static constexpr int32_t kItemHeight = 40;
  static constexpr uint32_t kListId = 9;
  static constexpr uint32_t kFirstItemId = 40;

  // `named` is the value's count when it names more items than the list shows.
  void Make(size_t count, size_t named = 0) {
    named = std::max(named, count);
    gOrders = &orders;
    gItemCount = named;
    list = CRef<CDragListContainer>::Adopt(new CDragListContainer(ContentRoot()));
    list->GetView()->SetPosition(kListX, kListY);
    list->GetView()->SetWidth(300);
    list->GetView()->SetHeight(600);
    const LAYOUT_ROW rows[] = {LayoutRow(kListId, kAttrOrientation, 0),
                               LayoutRow(kListId, kAttrLayoutStart, 5),
                               LayoutRow(kListId, kAttrLayoutSpacing, 4), LayoutViewEnd(kListId)};
    ASSERT_TRUE(BuildAttributeList(&attributes, rows));
    list->ApplyAttributes(attributes);
    for (size_t i = 0; i < count; ++i) {
      CWidget* item = AddChild(list->GetContainerView(), 200, kItemHeight);
      item->GetView()->SetId(kFirstItemId + static_cast<uint32_t>(i));
      item->SetFocusable(true);
      item->SetState(kWidgetNormal);
      item->RegisterFocusable();
      items.push_back(item->GetView());
    }
    std::vector<uint16_t> indexes(named);
    for (size_t i = 0; i < named; ++i) indexes[i] = static_cast<uint16_t>(i);
    // The record below carries a pointer to these indexes, so they are kept in a member that
    // outlives Make.
    index_storage = indexes;
    // The count is stored in one byte, so `named` must not exceed 255.
    const ITEM_ORDER_RECORD record = {kItemOrderKind, static_cast<uint8_t>(named),
                                      index_storage.data()};
    list->SetValue(&record, sizeof(record));
    list->SetCallbackContext(1);
    list->SetCallback(RecordOrder);
    list->SetFocusable(false);
    list->SetState(kWidgetNormal);
    Pass();
  }
  CView* Focused() const {
    return CPointerDispatcher::GetInstance()->GetFocusManager()->GetFocusedView();
  }
  // Drags the first item from its middle down by `distance` pixels in small steps.
  void DragFirstDown(int32_t distance) {
    // The pointer starts at (150, 125), the first item's middle being at 100 + 5 + 20.
    const int32_t x = kListX + 50;
    int32_t y = kListY + 5 + kItemHeight / 2;
    MovePointer(x, y);
    Pass();
    PressLeft();
    Pass();
    // One pass follows each move because the pointer holds a single state, and a second move
    // before the pass would replace the first. A distance of 30 takes eight steps, 32 pixels in
    // all: the item's bottom edge goes from 145 to 177, past the second item's middle at 169 but
    // short of the third's top at 193.
    for (int32_t moved = 0; moved < distance; moved += 4) {
      y += 4;
      MovePointer(x, y);
      Pass();
    }
    ReleaseLeft();
    Pass();
  }

  void TearDown() override { FreeAttributeList(&attributes); }

  std::vector<std::vector<uint16_t>> orders;
  ATTRIBUTE_NODE* attributes = nullptr;
  std::vector<uint16_t> index_storage;
  std::vector<CView*> items;
  CRef<CDragListContainer> list;
};

TEST_F(DragList, ItemsStandOneBelowTheOtherWithinTheMargin) {
  Make(3);
  // Each top is the previous one plus 40 of height and 4 of spacing, starting at the margin of 5.
  // The content height adds the margin below: 93 + 40 + 5 = 138, or 49 + 40 + 5 = 94 once the
  // third item is hidden.
  EXPECT_EQ(items[0]->GetY(), 5);
  EXPECT_EQ(items[1]->GetY(), 49);
  EXPECT_EQ(items[2]->GetY(), 93);
  EXPECT_EQ(list->GetDragLayout()->GetContentHeight(), 138);
  items[2]->SetVisible(false);
  list->GetDragLayout()->Layout(list->GetContainerView());
  // The extent runs over the shown items.
  EXPECT_EQ(list->GetDragLayout()->GetContentHeight(), 94);
}

TEST_F(DragList, DraggingTheFirstItemBelowTheSecondReportsTheNewOrder) {
  Make(3);
  DragFirstDown(30);
  ASSERT_EQ(orders.size(), 1u);
  // Position in the report is the new place and the value is the item's old index, so 1, 0, 2
  // means that the second item now comes first. The child views have to be in that same order, and
  // the dropped item settles exactly in the second slot at 49.
  EXPECT_THAT(orders[0], ElementsAre(1, 0, 2));
  CView* list_view = list->GetContainerView();
  EXPECT_EQ(list_view->GetFirstChild(), items[1]);
  EXPECT_EQ(list_view->GetFirstChild()->GetNextSibling(), items[0]);
  EXPECT_EQ(list_view->GetLastChild(), items[2]);
  EXPECT_EQ(items[0]->GetY(), 49);
  EXPECT_EQ(items[0]->GetX(), 0);
  // The item indexes ride on the tags: the views keep the ids their layout gave them.
  EXPECT_EQ(ContentRoot()->FindViewById(kFirstItemId + 1), items[1]);
  WriteScreenPng("drag_list_after_drop.png");

  // Arrow keys must follow the new order too: down from item 1 leads to item 0, then to item 2.
  CApplication::GetInstance()->SetFocusView(items[1]);
  Pass();
  Press(kScanDown);
  Pass();
  EXPECT_EQ(Focused(), items[0]);
  Press(kScanDown);
  Pass();
  EXPECT_EQ(Focused(), items[2]);
}

// All twelve items fit, 5 + 12 * 40 + 11 * 4 + 5 = 534 of the 600 pixels, so the same drag swaps
// the first two and the other ten must keep their indexes.
TEST_F(DragList, TwelveItemsReorderAsThree) {
  Make(12);
  DragFirstDown(30);
  ASSERT_EQ(orders.size(), 1u);
  std::vector<uint16_t> expected = {1, 0};
  for (uint16_t i = 2; i < 12; ++i) expected.push_back(i);
  EXPECT_THAT(orders[0], ElementsAreArray(expected));
}

// The owner reads as many indexes as its value named; items it named but the list lacks read 0.
TEST_F(DragList, AReportedOrderHasAsManyIndexesAsTheValueNamed) {
  // Three items are shown but the value names five, so the recorder reads five indexes. A report
  // sized by the shown items would be read past its end.
  Make(3, 5);
  DragFirstDown(30);
  ASSERT_EQ(orders.size(), 1u);
  EXPECT_THAT(orders[0], ElementsAre(1, 0, 2, 0, 0));
}

}  // namespace
