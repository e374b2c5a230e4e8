// The view tree: ownership, geometry, hit testing, focus search, listeners and layouts.
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gui/framework/element.h"
#include "gui/framework/layout.h"
#include "gui/framework/ref_ptr.h"
#include "gui/framework/view.h"
#include "gui/framework/view_listener.h"
#include "tests/gui/gui_scenario.h"
#include "tests/gui/probe_element.h"

namespace {

using ::testing::ElementsAre;

// Counts its deletion into a flag the test owns.
class MortalElement final : public CElement {
 public:
  MortalElement(CView* parent, bool* deleted) : CElement(parent), deleted_(deleted) {}
  ~MortalElement() override { *deleted_ = true; }

 private:
  bool* deleted_;
};

TEST(Element, AFactoryMadeElementIsKeptByItsViewAloneAndDiesWithIt) {
  CRef<CView> parent = CRef<CView>::Adopt(new CView(nullptr));
  bool deleted = false;
  CElement* element = nullptr;
  {
    CRef<MortalElement> made =
        CRef<MortalElement>::Adopt(new MortalElement(parent.get(), &deleted));
    element = made.get();
    EXPECT_EQ(element->GetReferenceCount(), 2);
  }
  EXPECT_EQ(element->GetReferenceCount(), 1);
  EXPECT_EQ(element->GetView()->GetReferenceCount(), 1);
  parent->RemoveChild(element->GetView());
  EXPECT_TRUE(deleted);
  EXPECT_EQ(parent->GetFirstChild(), nullptr);
}

TEST(Element, ClassInfoIsAnIdentityTagOnly) {
  static const char16_t kListName[] = u"CVerticalListContainer";
  static const char16_t kTreeName[] = u"CTreeNodeContainer";
  CRef<CView> parent = CRef<CView>::Adopt(new CView(nullptr));
  CRef<ProbeElement> probe = CRef<ProbeElement>::Adopt(new ProbeElement(parent.get(), 0, 0, 1, 0));
  EXPECT_FALSE(probe->IsKindOf(nullptr));
  EXPECT_FALSE(probe->IsKindOf(kListName));
  probe->SetClassInfo(kListName);
  EXPECT_TRUE(probe->IsKindOf(kListName));
  EXPECT_FALSE(probe->IsKindOf(kTreeName));
}

TEST(View, MovingAParentMovesTheWholeSubtree) {
  CRef<CView> root = CRef<CView>::Adopt(new CView(nullptr));
  CView* middle = new CView(root.get());
  CView* leaf = new CView(middle);
  middle->SetPosition(10, 20);
  leaf->SetPosition(5, 5);
  root->SetPosition(100, 200);
  EXPECT_EQ(leaf->GetScreenX(), 115);
  EXPECT_EQ(leaf->GetScreenY(), 225);
}

TEST(View, PointerOnlyHitTestingFallsBackToEarlierChildrenThenTheParent) {
  CRef<CView> root = CRef<CView>::Adopt(new CView(nullptr));
  root->SetWidth(100);
  root->SetHeight(100);
  auto child = [&](bool accepts) {
    CView* view = new CView(root.get());
    view->SetWidth(50);
    view->SetHeight(50);
    view->SetAcceptsPointer(accepts);
    return view;
  };
  CView* accepting = child(true);
  CView* refusing = child(false);  // on top
  EXPECT_EQ(root->HitTest(10, 10, false), refusing);
  EXPECT_EQ(root->HitTest(10, 10, true), accepting);
  accepting->SetVisible(false);
  EXPECT_EQ(root->HitTest(10, 10, true), root.get());
  EXPECT_EQ(root->HitTest(150, 10, true), nullptr);
}

TEST(View, FindViewByIdReturnsTheFirstDepthFirst) {
  CRef<CView> root = CRef<CView>::Adopt(new CView(nullptr));
  CView* first = new CView(root.get());
  CView* deep = new CView(first);
  CView* second = new CView(root.get());
  deep->SetId(7);
  second->SetId(7);
  EXPECT_EQ(root->FindViewById(7), deep);
  EXPECT_EQ(root->FindViewById(8), nullptr);
}

TEST(View, ACentredChildWiderThanItsParentGetsANegativeX) {
  CRef<CView> root = CRef<CView>::Adopt(new CView(nullptr));
  root->SetWidth(101);
  CView* child = new CView(root.get());
  child->SetWidth(200);
  child->SetHorizontalAlignment(kAlignCentre);
  EXPECT_EQ(child->GetX(), -49);  // (101 - 200) / 2, toward zero
}

TEST(View, SizeToContentFollowsTheVisibleChildrenAndPadding) {
  CRef<CView> root = CRef<CView>::Adopt(new CView(nullptr));
  root->SetFitContent(true);
  root->SetPaddingLeft(3);
  root->SetPaddingRight(4);
  CView* a = new CView(root.get());
  a->SetPosition(10, 5);
  a->SetWidth(30);
  a->SetHeight(20);
  CView* hidden = new CView(root.get());
  hidden->SetVisible(false);
  hidden->SetWidth(500);
  EXPECT_EQ(root->GetWidth(), 40 + 7);
  EXPECT_EQ(root->GetHeight(), 25);
}

class CountingListener final : public CViewListener {
 public:
  void Retain() override { ++references; }
  void Release() override { --references; }
  void Invoke() override { ++calls; }
  int references = 1;
  int calls = 0;
};

TEST(View, ListenersAreCalledForEveryEventTheirMaskMeets) {
  CRef<CView> root = CRef<CView>::Adopt(new CView(nullptr));
  CView* child = new CView(root.get());
  CountingListener x_listener;
  CountingListener layout_listener;
  child->AddListener(&x_listener, kViewEventXChanged);
  child->AddListener(&layout_listener, kViewEventLayoutRun);
  child->NotifyListeners(kViewEventBroughtToFront);  // 0x11 meets mask 1
  EXPECT_EQ(x_listener.calls, 1);
  EXPECT_EQ(layout_listener.calls, 1);  // 0x12 meets 0x11 as well
  child->SetY(3);                       // 2 meets 0x12
  EXPECT_EQ(layout_listener.calls, 2);
  child->RemoveListener(&x_listener);
  EXPECT_EQ(x_listener.references, 1);
  root->RemoveChild(child);
  EXPECT_EQ(layout_listener.references, 1);  // the dying view let go of it
}

// A layout that keeps a list of its view's children, as the box layout does.
class RecordingLayout final : public CLayout {
 public:
  explicit RecordingLayout(std::vector<std::string>* log) : log_(log) {}
  ~RecordingLayout() override { log_->push_back("released"); }
  void Layout(CView* view) override { log_->push_back("layout"); }
  void ChildAdded(CView* view, CView* child) override { children_.push_back(child); }
  void ChildRemoved(CView* view, CView* child) override {
    // The child is still alive here.
    log_->push_back(child->GetParent() == view ? "removed while linked" : "removed late");
    std::erase(children_, child);
  }
  size_t Children() const { return children_.size(); }

 private:
  std::vector<std::string>* log_;
  std::vector<CView*> children_;
};

TEST(View, ALayoutHearsOfARemovalFirstAndIsReleasedLast) {
  std::vector<std::string> log;
  auto* root = new CView(nullptr);
  auto* layout = new RecordingLayout(&log);
  root->SetLayout(layout);
  layout->Release();  // the view's reference is the only one now
  CRef<ProbeElement> a = CRef<ProbeElement>::Adopt(new ProbeElement(root, 0, 0, 5, 0));
  CRef<ProbeElement> b = CRef<ProbeElement>::Adopt(new ProbeElement(root, 0, 0, 5, 0));
  EXPECT_EQ(layout->Children(), 2u);
  root->RemoveChild(a->GetView());
  EXPECT_EQ(layout->Children(), 1u);
  log.clear();
  a = CRef<ProbeElement>();
  b = CRef<ProbeElement>();
  delete root;
  EXPECT_THAT(log, ElementsAre("removed while linked", "released"));
}

TEST(View, SettingALayoutReleasesTheOldOne) {
  std::vector<std::string> log;
  CRef<CView> root = CRef<CView>::Adopt(new CView(nullptr));
  auto* first = new RecordingLayout(&log);
  root->SetLayout(first);
  first->Release();
  auto* second = new RecordingLayout(&log);
  root->SetLayout(second);
  second->Release();
  EXPECT_THAT(log, ElementsAre("layout", "released", "layout"));
  EXPECT_EQ(root->SetLayout(nullptr), second);
}

TEST(View, ZOrderAndVisibilityWithoutAParentDoNothing) {
  CRef<CView> lone = CRef<CView>::Adopt(new CView(nullptr));
  lone->BringToFront();
  lone->SendToBack();
  lone->SetHorizontalAlignment(kAlignFarEdge);
  lone->SetVisible(false);
  EXPECT_FALSE(lone->IsVisible());
}

TEST(View, FocusSearchFollowsSiblingsThenCurrentChildThenChildren) {
  CRef<CView> root = CRef<CView>::Adopt(new CView(nullptr));
  auto focusable = [](CView* parent) {
    CRef<ProbeElement> probe = CRef<ProbeElement>::Adopt(new ProbeElement(parent, 0, 0, 5, 0));
    probe->GetView()->SetFocusable(true);
    probe->GetView()->SetEnabled(true);
    return probe->GetView();
  };
  CView* group = new CView(root.get());
  CView* first = focusable(group);
  CView* current = focusable(group);
  group->SetCurrentChild(current);
  CView* last = focusable(root.get());
  EXPECT_EQ(root->FindNextFocusable(group), current);
  EXPECT_EQ(root->FindPreviousFocusable(last), last);
  current->SetEnabled(false);
  EXPECT_EQ(root->FindNextFocusable(group), first);
  group->SetVisible(false);
  EXPECT_EQ(root->FindNextFocusable(group), last);
}

TEST(View, TheMarkFollowsTheCurrentChildChainAndForgetsADeadView) {
  CRef<CView> root = CRef<CView>::Adopt(new CView(nullptr));
  CView* container = new CView(root.get());
  CView* row = new CView(container);
  root->SetShowMark(true);
  root->SetCurrentChild(container);
  container->SetCurrentChild(row);
  root->UpdateCurrentMark();
  EXPECT_TRUE(row->IsMarked());
  EXPECT_EQ(root->GetMarkedView(), row);
  container->RemoveChild(row);
  EXPECT_EQ(root->GetMarkedView(), nullptr);
  EXPECT_EQ(container->GetCurrentChild(), nullptr);
  root->UpdateCurrentMark();
  EXPECT_TRUE(container->IsMarked());
}

class OnScreen : public GuiScenario {};

TEST_F(OnScreen, AViewAtTheScreenEdgeStillCountsAsOnScreen) {
  CRef<ProbeElement> probe =
      CRef<ProbeElement>::Adopt(new ProbeElement(ContentRoot(), 0, 0, 10, 0xFF00FF00));
  CView* view = probe->GetView();
  view->SetX(static_cast<int32_t>(kScreenWidth));
  EXPECT_FALSE(view->CheckOffscreen());
  view->SetX(-10);  // right edge exactly at 0
  EXPECT_FALSE(view->CheckOffscreen());
  Pass();
  ASSERT_NE(view->GetLayer(), nullptr);
  view->SetX(-11);
  EXPECT_TRUE(view->CheckOffscreen());
  EXPECT_EQ(view->GetLayer(), nullptr);
}

}  // namespace
