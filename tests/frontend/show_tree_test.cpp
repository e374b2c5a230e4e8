// Showing item trees as windows on a fake screen: the first show makes, binds and updates every
// widget; a tree shown again only comes to the front; the focus goes to the item asked for when
// it lies in the tree, else to the first focusable view.
#include <gmock/gmock.h>

#include "frontend/item_tree.h"
#include "frontend/node_widgets.h"
#include "frontend/window_stack.h"
#include "gui/framework/focus_manager.h"
#include "gui/framework/pointer_dispatcher.h"
#include "gui/framework/root_element.h"
#include "gui/framework/view.h"
#include "gui/framework/widget.h"
#include "tests/fake/firmware_test.h"
#include "tests/gui/gui_stage.h"

namespace {

constexpr WINDOW_CONTROL_ROW kRows[] = {
    {nullptr, 0, 0, kWidgetPageContainer, 0, 1, 4096},
    {nullptr, 0, 0, kWidgetButton, 1, 2, 4097},
    {nullptr, 0, 0, kWidgetButton, 1, 3, 4098},
    // A plain view stands in for its widget; its child is made right under it.
    {nullptr, 0, 0, kWidgetPlainView, 1, 4, 4099},
    {nullptr, 0, 0, kWidgetButton, 4, 5, 4100},
};
constexpr LAYOUT_ROW kLayout[] = {
    LayoutRow(4096, kAttrWidth, 1024),
    LayoutRow(4096, kAttrHeight, 768),
    LayoutViewEnd(4096),
    LayoutRow(4097, kAttrY, 100),
    LayoutRow(4097, kAttrWidth, 130),
    LayoutRow(4097, kAttrHeight, 35),
    LayoutViewEnd(4097),
    LayoutRow(4098, kAttrY, 200),
    LayoutRow(4098, kAttrWidth, 130),
    LayoutRow(4098, kAttrHeight, 35),
    LayoutViewEnd(4098),
    LayoutTableEnd(),
};

class ShowTree : public FirmwareTest {
 protected:
  void SetUp() override {
    FirmwareTest::SetUp();
    CheckLeaksAtEnd();
    ASSERT_TRUE(stage_.Start(&firmware()));
    first_ = BuildWindowTree({kRows, 5, kLayout}, {.root_code = kCodeWindowRoot});
    second_ = BuildWindowTree({kRows, 3, kLayout}, {.root_code = kCodeWindowRoot});
  }
  void TearDown() override {
    for (ITEM_NODE* tree : {first_, second_}) {
      DestroyNodeWidgets(tree);
      FreeWindowTree(tree);
    }
    NoteShownWindow(nullptr);
    FirmwareTest::TearDown();
  }

  static CView* Focused() {
    return CPointerDispatcher::GetInstance()->GetFocusManager()->GetFocusedView();
  }
  static CView* Front() {
    return CRootElement::GetInstance()->GetContentRootView()->GetLastChild();
  }

  GuiStage stage_;
  ITEM_NODE* first_ = nullptr;
  ITEM_NODE* second_ = nullptr;
};

TEST_F(ShowTree, AFirstShowMakesBindsAndUpdatesEveryWidget) {
  ShowNodeTree(first_, nullptr);
  EXPECT_EQ(ShownWindow(), first_);
  EXPECT_EQ(Front(), NodeView(first_));
  ITEM_NODE* ok = FindNodeByOwnId(first_, 2);
  ASSERT_NE(ok->widget, nullptr);
  EXPECT_EQ(ok->update_level, kUpdateNone);
  EXPECT_EQ(ok->widget->GetCallbackContext(), reinterpret_cast<uint64_t>(ok->record));
  EXPECT_EQ(NodeView(ok)->GetY(), 100);
  // No focus item: the first focusable view takes the focus.
  EXPECT_EQ(Focused(), NodeView(ok));

  ITEM_NODE* plain = FindNodeByOwnId(first_, 4);
  ITEM_NODE* under_plain = FindNodeByOwnId(first_, 5);
  ASSERT_NE(NodeView(plain), nullptr);
  ASSERT_NE(under_plain->widget, nullptr);
  EXPECT_EQ(NodeView(under_plain)->GetParent(), NodeView(plain));
}

TEST_F(ShowTree, AShownTreeComesBackToTheFrontWithTheFocusAskedFor) {
  ShowNodeTree(first_, nullptr);
  ShowNodeTree(second_, FindNodeByOwnId(first_, 3)->record);  // an item of another tree
  EXPECT_EQ(Front(), NodeView(second_));
  EXPECT_EQ(Focused(), NodeView(FindNodeByOwnId(second_, 2)));

  CView* first_view = NodeView(first_);
  ShowNodeTree(first_, FindNodeByOwnId(first_, 3)->record);
  EXPECT_EQ(NodeView(first_), first_view);  // not made again
  EXPECT_EQ(Front(), first_view);
  EXPECT_EQ(Focused(), NodeView(FindNodeByOwnId(first_, 3)));
}

}  // namespace
