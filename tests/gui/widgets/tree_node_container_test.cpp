// The setup tree map as a person uses it: a tree in a list shows its top nodes, Right or a click
// on the arrow column opens one, Up and Down walk the shown nodes, and the focused header stands
// out.
#include <vector>

#include "gtest/gtest.h"
#include "gui/framework/application.h"
#include "gui/framework/focus_manager.h"
#include "gui/framework/pointer_dispatcher.h"
#include "gui/framework/ref_ptr.h"
#include "gui/framework/setup_value_text.h"
#include "gui/framework/view.h"
#include "gui/framework/widget_attribute_keys.h"
#include "gui/widgets/tree_node_container.h"
#include "gui/widgets/vertical_list_container.h"
#include "tests/gui/widgets/widget_fixture.h"

namespace {

constexpr int32_t kListX = 100;
constexpr int32_t kListY = 100;
constexpr int32_t kListWidth = 400;
constexpr int32_t kListHeight = 300;
constexpr int32_t kNodeWidth = 380;
constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kExpandable = 348;
// The focused header's 0x55FFFFFF over black.
constexpr uint32_t kFocusedOverBlack = 0xFF555555;
constexpr uint32_t kRgb = 0xFFFFFF;
constexpr int kTopNodes = 3;
constexpr int kChildren = 2;

class Tree : public WidgetScenario {
 protected:
  void SetUp() override {
    WidgetScenario::SetUp();
    list = CRef<CVerticalListContainer>::Adopt(new CVerticalListContainer(ContentRoot()));
    list->GetView()->SetPosition(kListX, kListY);
    list->GetView()->SetWidth(kListWidth);
    list->GetView()->SetHeight(kListHeight);
    list->GetView()->SetBackgroundColor(kBlack);
    for (int i = 0; i < kTopNodes; ++i) {
      CRef<CTreeNodeContainer> top = MakeNode(list->GetContainerView(), u"Chipset");
      for (int j = 0; j < kChildren; ++j) {
        children[i].push_back(MakeNode(top->GetContainerView(), u"PCH-IO Configuration"));
      }
      tops.push_back(top);
    }
    // The front end gives the states last, parents first.
    for (int i = 0; i < kTopNodes; ++i) {
      Show(tops[i].get());
      for (CRef<CTreeNodeContainer>& child : children[i]) Show(child.get());
    }
    Pass();
  }
  // The nodes go before the firmware that their buffers came from.
  void TearDown() override {
    for (auto& branch : children) branch.clear();
    tops.clear();
    list = CRef<CVerticalListContainer>();
    WidgetScenario::TearDown();
  }
  CRef<CTreeNodeContainer> MakeNode(CView* parent, const char16_t* text) {
    CRef<CTreeNodeContainer> node = CRef<CTreeNodeContainer>::Adopt(new CTreeNodeContainer(parent));
    Bind(node.get(),
         {LayoutRow(kViewId, kAttrWidth, kNodeWidth), LayoutRow(kViewId, kAttrFitHeight, 1),
          LayoutRow(kViewId, kExpandable, 1), LayoutRow(kViewId, kAttrFocusable, 1)});
    node->SetValueType(kValueText);
    size_t length = 0;
    while (text[length] != 0) ++length;
    node->SetValue(text, (length + 1) * sizeof(char16_t));
    return node;
  }
  static void Show(CTreeNodeContainer* node) {
    node->SetState(kWidgetNormal);
    node->RegisterFocusable();
  }
  static CView* Focused() {
    return CPointerDispatcher::GetInstance()->GetFocusManager()->GetFocusedView();
  }
  void Focus(CTreeNodeContainer* node) {
    CApplication::GetInstance()->SetFocusView(node->GetView());
    Pass();
  }
  static std::vector<int32_t> TopYs(const std::vector<CRef<CTreeNodeContainer>>& nodes) {
    std::vector<int32_t> ys;
    for (const CRef<CTreeNodeContainer>& node : nodes) ys.push_back(node->GetView()->GetY());
    return ys;
  }

  CRef<CVerticalListContainer> list;
  std::vector<CRef<CTreeNodeContainer>> tops;
  std::vector<CRef<CTreeNodeContainer>> children[kTopNodes];
};

TEST_F(Tree, ShowsOnlyItsTopNodesUntilOneIsExpanded) {
  for (int i = 0; i < kTopNodes; ++i) {
    EXPECT_TRUE(tops[i]->GetView()->IsVisible());
    EXPECT_EQ(tops[i]->GetView()->GetHeight(), kTreeHeaderHeight);
    for (const CRef<CTreeNodeContainer>& child : children[i]) {
      EXPECT_FALSE(child->GetView()->IsVisible());
    }
  }
  EXPECT_EQ(TopYs(tops), (std::vector<int32_t>{0, 23, 46}));
  Picture("tree_collapsed");

  // Right opens the focused node; its items show indented, and the nodes below make room.
  Focus(tops[0].get());
  Press(kScanRight);
  Pass();
  EXPECT_TRUE(tops[0]->IsExpanded());
  for (const CRef<CTreeNodeContainer>& child : children[0]) {
    EXPECT_TRUE(child->GetView()->IsVisible());
    EXPECT_EQ(child->GetView()->GetScreenX(), tops[0]->GetView()->GetScreenX() + kTreeArrowColumn);
  }
  EXPECT_EQ(tops[0]->GetView()->GetHeight(), 3 * kTreeHeaderHeight);
  EXPECT_EQ(TopYs(tops), (std::vector<int32_t>{0, 69, 92}));

  // A click in the arrow column opens a node; one pixel further right does nothing.
  const int32_t second_y = tops[1]->GetView()->GetScreenY() + 10;
  Click(tops[1]->GetView()->GetScreenX() + kTreeArrowColumn + 1, second_y);
  Pass();
  EXPECT_FALSE(tops[1]->IsExpanded());
  Click(tops[1]->GetView()->GetScreenX() + kTreeArrowColumn, second_y);
  Pass();
  EXPECT_TRUE(tops[1]->IsExpanded());
  EXPECT_EQ(TopYs(tops), (std::vector<int32_t>{0, 69, 138}));
  Picture("tree_expanded");

  // Left closes it again; the items keep their own expansion.
  Focus(tops[1].get());
  Press(kScanLeft);
  Pass();
  EXPECT_FALSE(tops[1]->IsExpanded());
  EXPECT_FALSE(children[1][0]->GetView()->IsVisible());
  EXPECT_EQ(TopYs(tops), (std::vector<int32_t>{0, 69, 92}));
}

TEST_F(Tree, UpAndDownWalkTheShownNodesInReadingOrder) {
  tops[0]->Expand();
  Pass();
  Focus(tops[0].get());
  const std::vector<CView*> order = {children[0][0]->GetView(), children[0][1]->GetView(),
                                     tops[1]->GetView(), tops[2]->GetView()};
  for (CView* expected : order) {
    Press(kScanDown);
    Pass();
    EXPECT_EQ(Focused(), expected);
  }
  // Down on the last node has nowhere to go; the focus stays.
  Press(kScanDown);
  Pass();
  EXPECT_EQ(Focused(), tops[2]->GetView());
  // Up from the node below an open branch goes to the branch's last item, then on up to the
  // parent; on the first node it changes nothing.
  const std::vector<CView*> back = {tops[1]->GetView(), children[0][1]->GetView(),
                                    children[0][0]->GetView(), tops[0]->GetView(),
                                    tops[0]->GetView()};
  for (CView* expected : back) {
    Press(kScanUp);
    Pass();
    EXPECT_EQ(Focused(), expected);
  }
}

TEST_F(Tree, TheFocusedHeaderIsTwentyThreeRowsOfTranslucentWhite) {
  Focus(tops[1].get());
  Picture("tree_focused");
  // A column right of the label, across the whole list.
  const int32_t x = kListX + kNodeWidth - 30;
  std::vector<int32_t> lit;
  for (int32_t y = kListY; y < kListY + kListHeight; ++y) {
    if ((Pixel(x, y) & kRgb) == (kFocusedOverBlack & kRgb)) lit.push_back(y);
  }
  ASSERT_EQ(lit.size(), static_cast<size_t>(kTreeHeaderHeight));
  EXPECT_EQ(lit.front(), tops[1]->GetView()->GetScreenY());
  EXPECT_EQ(lit.back(), tops[1]->GetView()->GetScreenY() + kTreeHeaderHeight - 1);
  EXPECT_TRUE(ScreenEqualsFullRepaint());
}

TEST_F(Tree, AFocusedNodeOutsideAShortListIsScrolledIntoView) {
  constexpr int32_t kShortList = 50;
  list->GetView()->SetHeight(kShortList);
  Focus(tops[0].get());
  for (int i = 0; i < 2; ++i) {
    Press(kScanDown);
    Pass();
  }
  ASSERT_EQ(Focused(), tops[2]->GetView());
  // Its header's bottom meets the list's bottom.
  EXPECT_EQ(tops[2]->GetView()->GetScreenY() + kTreeHeaderHeight, kListY + kShortList);
  for (int i = 0; i < 2; ++i) {
    Press(kScanUp);
    Pass();
  }
  ASSERT_EQ(Focused(), tops[0]->GetView());
  EXPECT_EQ(tops[0]->GetView()->GetScreenY(), kListY);
  EXPECT_TRUE(ScreenEqualsFullRepaint());
}

TEST_F(Tree, HomeInAListWithAMarginEndsWhereTheFirstNodeScrollsItselfIntoView) {
  constexpr int32_t kShortList = 50;
  constexpr uint32_t kMargin = 6;
  Bind(list.get(), {LayoutRow(kViewId, kAttrLayoutSpacing, kMargin)});
  list->GetView()->SetHeight(kShortList);
  Focus(tops[0].get());
  for (int i = 0; i < 2; ++i) {
    Press(kScanDown);
    Pass();
  }
  ASSERT_LT(list->GetContainerView()->GetY(), 0);
  // The list slides its first row to its top, less the margin; the node, taking the focus above
  // the top, scrolls its header to the top at once, and the slide under way ends there.
  Press(kScanHome);
  Pass();
  Wait(200);
  ASSERT_EQ(Focused(), tops[0]->GetView());
  EXPECT_EQ(tops[0]->GetView()->GetScreenY(), kListY);
  EXPECT_TRUE(ScreenEqualsFullRepaint());
}

// An indented item ends where its parent's row ends, so the tick of a favourite among the items
// is inside the list and not cut off by the parent's clip.
TEST_F(Tree, AnIndentedItemEndsAtItsParentsRightEdge) {
  constexpr uint32_t kIndent = 16;
  Bind(tops[2].get(), {LayoutRow(kViewId, kAttrOrientation, kIndent)});
  children[2][0]->SetMarked(true);
  tops[2]->Expand();
  Pass();
  Picture("tree_indented_mark");
  const auto right = [](const CTreeNodeContainer* node) {
    return node->GetContentView()->GetScreenX() + node->GetContentView()->GetWidth();
  };
  CTreeNodeContainer* item = children[2][0].get();
  EXPECT_EQ(item->GetView()->GetScreenX(),
            tops[2]->GetView()->GetScreenX() + kTreeArrowColumn + static_cast<int32_t>(kIndent));
  EXPECT_EQ(right(item), right(tops[2].get()));
  EXPECT_EQ(right(children[2][1].get()), right(tops[2].get()));
}

// Nothing in a node may lean on a list around it, or on a child that is there.
TEST_F(Tree, ANodeOutsideAListOnlyDoesWhatNeedsNoList) {
  CRef<CTreeNodeContainer> lone = MakeNode(ContentRoot(), u"Lone");
  CRef<CTreeNodeContainer> leaf = MakeNode(lone->GetContainerView(), u"Leaf");
  Show(lone.get());
  Show(leaf.get());
  lone->GetView()->SetPosition(600, 100);
  Focus(lone.get());
  for (uint16_t scan : {kScanPageDown, kScanPageUp, kScanHome, kScanEnd, kScanRight, kScanDown}) {
    Press(scan);
    Pass();
  }
  lone->GetView()->Notify(0x900F);
  Pass();
  EXPECT_TRUE(lone->IsExpanded());
  EXPECT_EQ(Focused(), leaf->GetView());
  // The focused child goes away; the node forgets it.
  leaf = CRef<CTreeNodeContainer>();
  lone->GetContainerView()->RemoveChild(lone->GetContainerView()->GetLastChild());
  Pass();
  EXPECT_EQ(lone->GetView()->GetCurrentChild(), nullptr);
  Press(kScanUp);
  Pass();
}

}  // namespace
