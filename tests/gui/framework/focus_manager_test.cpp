// The focus list, key routing and the focus that follows clicks.
#include <vector>

#include "browser/engine/browser_action.h"
#include "browser/engine/key_code_data.h"
#include "gmock/gmock.h"
#include "gui/framework/application.h"
#include "gui/framework/focus_manager.h"
#include "gui/framework/pointer_dispatcher.h"
#include "gui/framework/redraw_manager.h"
#include "gui/framework/ref_ptr.h"
#include "gui/framework/view.h"
#include "tests/gui/gui_scenario.h"
#include "tests/gui/probe_element.h"

namespace {

using ::testing::ElementsAre;

// Builds a row of five focusable probes and checks how the focus manager finds, moves, inserts,
// removes and reorders entries, then how keys and clicks travel with the focus. The manager
// belongs to the pointer dispatcher singleton, and entries are named by their views. Each probe
// logs the events and keys it receives, and the tests compare those logs. Key and click tests feed
// the fake input devices and need a pass of the loop before the result shows.
class Focus : public GuiScenario {
 protected:
  // Five blocks in a row, registered in order; the last one is unfocusable.
  void SetUp() override {
    GuiScenario::SetUp();
    for (int i = 0; i < 5; ++i) {
      CRef<ProbeElement> probe = CRef<ProbeElement>::Adopt(
          new ProbeElement(ContentRoot(), 10 + 60 * i, 10, 50, 0xFF404040));
      // The raw pointers outlive this reference because the view keeps its element; they dangle
      // once a test removes the view.
      probes.push_back(probe.get());
      views.push_back(probe->GetView());
      manager()->RegisterFocusable(probe->GetView(), i != 4);
    }
  }
  CFocusManager* manager() { return CPointerDispatcher::GetInstance()->GetFocusManager(); }
  CView* Find(uint32_t kind) {
    // Stays null when the query matches nothing, which is what the tests compare with.
    CView* found = nullptr;
    manager()->FindFocusable(kind, &found);
    return found;
  }

  std::vector<ProbeElement*> probes;
  std::vector<CView*> views;
};

TEST_F(Focus, QueriesFindEntriesByPlaceAndFlag) {
  manager()->SetFocus(views[1]);
  EXPECT_EQ(Find(kFocusPrevious), views[0]);
  EXPECT_EQ(Find(kFocusNext), views[2]);
  EXPECT_EQ(Find(kFocusFirstEntry), views[0]);
  EXPECT_EQ(Find(kFocusLastEntry), views[4]);
  // The last entry is views[4], but it refuses the focus, so the last focusable one is views[3].
  EXPECT_EQ(Find(kFocusLastFocusable), views[3]);
  EXPECT_EQ(Find(kFocusFirstFocusable), views[0]);
  EXPECT_EQ(Find(kFocusCurrent), views[1]);
  EXPECT_EQ(Find(0), nullptr);
  EXPECT_EQ(Find(8), nullptr);
  manager()->SetFocus(views[3]);
  EXPECT_EQ(Find(kFocusNext), nullptr);  // the last entry is unfocusable
}

TEST_F(Focus, ReRegisteringWithFlagZeroKeepsThePlaceAndRefusesTheFocus) {
  manager()->RegisterFocusable(views[0], false);
  manager()->SetFocus(views[0]);
  EXPECT_EQ(manager()->GetFocusedView(), nullptr);
  EXPECT_EQ(Find(kFocusFirstEntry), views[0]);
  // The first entry now refuses the focus, so the search goes on to views[1].
  manager()->FocusFirst();
  EXPECT_EQ(manager()->GetFocusedView(), views[1]);
}

TEST_F(Focus, FocusMovesSendOutThenIn) {
  manager()->SetFocus(views[0]);
  manager()->SetFocus(views[2]);
  // Focusing the view that already has the focus is not skipped: it gets another focus-out and
  // focus-in.
  manager()->SetFocus(views[2]);
  EXPECT_THAT(probes[0]->events, ElementsAre("focus-in", "focus-out"));
  EXPECT_THAT(probes[2]->events, ElementsAre("focus-in", "focus-out", "focus-in"));
}

TEST_F(Focus, InsertedAndRemovedRunsFollowTheAnchor) {
  CRef<ProbeElement> extra_a =
      CRef<ProbeElement>::Adopt(new ProbeElement(ContentRoot(), 400, 400, 5, 0));
  CRef<ProbeElement> extra_b =
      CRef<ProbeElement>::Adopt(new ProbeElement(ContentRoot(), 410, 400, 5, 0));
  CView* run[] = {extra_a->GetView(), extra_b->GetView()};
  // The anchor is the last entry, so the run becomes the new end of the list.
  manager()->InsertFocusablesAfter(views[4], run, 2);
  EXPECT_EQ(Find(kFocusLastEntry), run[1]);
  manager()->SetFocus(run[0]);
  // Not the run that follows views[3]: nothing happens.
  manager()->RemoveFocusablesAfter(views[3], run, 2);
  EXPECT_TRUE(manager()->IsRegistered(run[0]));
  manager()->RemoveFocusablesAfter(views[4], run, 2);
  EXPECT_FALSE(manager()->IsRegistered(run[0]));
  EXPECT_EQ(Find(kFocusLastEntry), views[4]);
  EXPECT_EQ(manager()->GetFocusedView(), nullptr);  // the focused entry went with the run
}

TEST_F(Focus, ReorderingRelinksOnlyAContiguousRun) {
  CView* reversed[] = {views[3], views[2], views[1]};
  // Entries 1 to 3 stand side by side, so the order becomes 0, 3, 2, 1, 4.
  manager()->ReorderFocusables(reversed, 3);
  manager()->SetFocus(views[0]);
  EXPECT_EQ(Find(kFocusNext), views[3]);
  manager()->SetFocus(views[1]);
  EXPECT_EQ(Find(kFocusNext), nullptr);  // views[4] follows and is unfocusable

  // These two are not neighbours in the list, so the call must leave the order alone.
  CView* gap[] = {views[0], views[4]};
  manager()->ReorderFocusables(gap, 2);
  EXPECT_EQ(Find(kFocusFirstEntry), views[0]);
  EXPECT_EQ(Find(kFocusLastEntry), views[4]);

  // One view repeated 21 times is no run of a list of five, so the first entry stays where it was.
  std::vector<CView*> too_many(21, views[0]);
  manager()->ReorderFocusables(too_many.data(), 21);
  EXPECT_EQ(Find(kFocusFirstEntry), views[0]);
}

TEST_F(Focus, ADestroyedFocusedViewTakesItsEntryAndTheFocusAlong) {
  manager()->SetFocus(views[2]);
  // Destroys the view and its probe, so views[2] and probes[2] must not be used from here on.
  ContentRoot()->RemoveChild(views[2]);
  EXPECT_EQ(manager()->GetFocusedView(), nullptr);
  EXPECT_EQ(Find(kFocusCurrent), nullptr);
  manager()->SetFocus(views[1]);
  // The neighbours of the vanished entry are joined: after views[1] comes views[3].
  EXPECT_EQ(Find(kFocusNext), views[3]);
}

TEST_F(Focus, KeysGoToTheFocusedViewThenUpItsParents) {
  CRef<ProbeElement> group =
      CRef<ProbeElement>::Adopt(new ProbeElement(ContentRoot(), 500, 500, 100, 0xFF202020));
  CRef<ProbeElement> inner =
      CRef<ProbeElement>::Adopt(new ProbeElement(group->GetView(), 10, 10, 10, 0xFF808080));
  manager()->RegisterFocusable(inner->GetView(), true);
  manager()->SetFocus(inner->GetView());
  // The inner probe still logs the key but does not consume it, so the key goes on to its parent.
  inner->takes_keys = false;
  Press(kScanDown);
  Pass();
  EXPECT_THAT(inner->keys, ElementsAre(kActionDown));
  EXPECT_THAT(group->keys, ElementsAre(kActionDown));
}

TEST_F(Focus, AKeyCapturingViewHandsKeysToTheNextEntryUnlessItIsLast) {
  // A capturing view passes its key to the entry after it, here views[1].
  views[0]->SetKeyCapture(true);
  manager()->SetFocus(views[0]);
  Press(kScanUp);
  Pass();
  EXPECT_TRUE(probes[0]->keys.empty());
  EXPECT_THAT(probes[1]->keys, ElementsAre(kActionUp));

  views[4]->SetKeyCapture(true);
  // The fixture registered this view as unfocusable, so it must be registered again before it can
  // take the focus. No entry follows it, so it keeps the key itself.
  manager()->RegisterFocusable(views[4], true);
  manager()->SetFocus(views[4]);
  Press(kScanUp);
  Pass();
  EXPECT_THAT(probes[4]->keys, ElementsAre(kActionUp));
}

TEST_F(Focus, WithoutAFocusKeysGoToTheKeyView) {
  CRedrawManager::GetInstance()->SetKeyView(views[4]);
  Press(kScanDown);
  Pass();
  EXPECT_THAT(probes[4]->keys, ElementsAre(kActionDown));
  ContentRoot()->RemoveChild(views[4]);
  EXPECT_EQ(CRedrawManager::GetInstance()->GetKeyView(), nullptr);
  // With neither a focus nor a key view left, the key has no receiver, and the pass must not reach
  // for the destroyed view.
  Press(kScanDown);
  Pass();
}

TEST_F(Focus, AClickMovesTheFocusFromAnotherView) {
  manager()->SetFocus(views[0]);
  // Drops the focus-in from the line above, so that the log holds the click's events alone.
  probes[0]->events.clear();
  Click(views[1]->GetScreenX() + 5, 20);
  // The release: the focused view hears of a click elsewhere, the clicked one gets the release,
  // the focus and the click; the pointer, still there, is over it again.
  EXPECT_THAT(probes[0]->events, ElementsAre("elsewhere", "focus-out"));
  EXPECT_THAT(probes[1]->events, ElementsAre("over", "down", "up", "focus-in", "click", "over"));
}

TEST_F(Focus, AClickOnAnUnregisteredViewLeavesTheFocus) {
  CRef<ProbeElement> stranger =
      CRef<ProbeElement>::Adopt(new ProbeElement(ContentRoot(), 600, 600, 50, 0xFF00FF00));
  manager()->SetFocus(views[0]);
  probes[0]->events.clear();
  Click(610, 610);
  EXPECT_EQ(manager()->GetFocusedView(), views[0]);
  EXPECT_EQ(stranger->Count("click"), 1);
  EXPECT_EQ(probes[0]->Count("elsewhere"), 1);
}

TEST_F(Focus, AViewRemovedByItsReleaseHandlerGetsNoClick) {
  class VanishingOnRelease final : public ProbeElement {
   public:
    using ProbeElement::ProbeElement;
    void OnPointerUp(const POINTER_EVENT& event) override {
      ProbeElement::OnPointerUp(event);
      // The dispatcher is still handling the release when the view goes, and it would send the
      // click next.
      GetView()->GetParent()->RemoveChild(GetView());  // destroys this element after return
    }
    void OnClick(const POINTER_EVENT& event) override { ADD_FAILURE() << "clicked after removal"; }
  };
  CRef<VanishingOnRelease> vanishing = CRef<VanishingOnRelease>::Adopt(
      new VanishingOnRelease(ContentRoot(), 700, 100, 50, 0xFFFF00FF));
  CView* view = vanishing->GetView();
  // Gives up the test's own reference; while it lasted, the element would survive its removal and
  // the case would not be tested.
  vanishing = CRef<VanishingOnRelease>();
  (void)view;
  Click(710, 110);
  EXPECT_TRUE(ScreenEqualsFullRepaint());
}

}  // namespace
