// The loop, input and redraw as a person at the machine meets them.
#include <random>
#include <vector>

#include "browser/engine/browser_action.h"
#include "browser/engine/key_code_data.h"
#include "gmock/gmock.h"
#include "gui/framework/application.h"
#include "gui/framework/loop_phase_handler.h"
#include "gui/framework/pointer_dispatcher.h"
#include "gui/framework/pointer_listener.h"
#include "gui/framework/ref_ptr.h"
#include "gui/framework/timer_table.h"
#include "gui/framework/view.h"
#include "tests/gui/gui_scenario.h"
#include "tests/gui/probe_element.h"
#include "uefi/key_code.h"

namespace {

using ::testing::ElementsAre;
using ::testing::Field;

// Runs the application's loop against fake input, a fake screen and a simulated clock, and checks
// what reaches the probes, which areas are blitted and which pixels result. A test queues input or
// changes views, lets one or more passes run, then reads the logs. The dispatcher, the timer table
// and the application are singletons, so listeners and timers that live on a test's stack are
// taken out before it ends. The last test nests one modal loop in another through a phase handler.
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kScreenRgbBlack = 0x000000;

// A block under the content root that the test can press and type into.
class Screen : public GuiScenario {
 protected:
  using GuiScenario::GuiScenario;

  ProbeElement* AddBlock(int32_t x, int32_t y, int32_t size, uint32_t colour) {
    CRef<ProbeElement> probe =
        CRef<ProbeElement>::Adopt(new ProbeElement(ContentRoot(), x, y, size, colour));
    return probe.get();  // its view keeps it
  }

  // Makes the view focusable and enabled before it is registered and given the focus, so that the
  // keys of the test go to this probe.
  void Focus(ProbeElement* probe) {
    probe->GetView()->SetFocusable(true);
    probe->GetView()->SetEnabled(true);
    CApplication::GetInstance()->RegisterFocusable(probe->GetView(), true);
    CApplication::GetInstance()->SetFocusView(probe->GetView());
  }
};

TEST_F(Screen, AnIdleScreenBlitsNothingAndAPointerMoveOnlyTheCursor) {
  AddBlock(100, 100, 50, kRed);
  Pass();
  // The first pass painted the block; its blits are dropped so that the checks below see later
  // ones only.
  ClearBlits();

  Passes(5);
  EXPECT_TRUE(Blits().empty());

  MovePointer(400, 300);
  Pass();
  // The first blit restores the 32 x 32 area the cursor left at the origin, and the second draws
  // it at its new place.
  EXPECT_THAT(Blits(), ElementsAre(AllOf(Field(&FakeGraphicsOutput::BLIT::x, 0u),
                                         Field(&FakeGraphicsOutput::BLIT::y, 0u),
                                         Field(&FakeGraphicsOutput::BLIT::width, 32u),
                                         Field(&FakeGraphicsOutput::BLIT::height, 32u)),
                                   AllOf(Field(&FakeGraphicsOutput::BLIT::x, 400u),
                                         Field(&FakeGraphicsOutput::BLIT::y, 300u),
                                         Field(&FakeGraphicsOutput::BLIT::width, 32u),
                                         Field(&FakeGraphicsOutput::BLIT::height, 32u))));
  EXPECT_EQ(Pixel(410, 310), 0xFFFFFFu);
  EXPECT_EQ(Pixel(10, 10), kScreenRgbBlack);
  EXPECT_EQ(Pixel(120, 120), 0xFF0000u);
}

TEST_F(Screen, ThreePendingKeysGiveOneActionWithTheKeyCodeProtocol) {
  ProbeElement* probe = AddBlock(100, 100, 50, kRed);
  Focus(probe);
  Press(kScanDown);
  Press(kScanDown);
  Press(kScanUp);
  Pass();
  Pass();
  EXPECT_THAT(probe->keys, ElementsAre(kActionDown));
  // The two keys behind the first are taken from the device and dropped, not kept for the next
  // pass; otherwise the second pass would have added an action.
  EXPECT_EQ(key_code().PendingKeys(), 0u);
}

TEST_F(Screen, AKeyCodeRecordOfOnlyAShiftKeyIsNoKey) {
  ProbeElement* probe = AddBlock(100, 100, 50, kRed);
  Focus(probe);
  // The record carries state bits but no key, so no action may come of it.
  Press(kScanNull, 0, kKeyCodeStateExposed);
  Pass();
  EXPECT_TRUE(probe->keys.empty());
}

class ScreenWithTextInputEx : public Screen {
 protected:
  // Runs the same scenario with the other keyboard protocol, where keys are handled one a pass.
  ScreenWithTextInputEx() : Screen(Keyboard::kTextInputEx) {}
};

TEST_F(ScreenWithTextInputEx, ThreePendingKeysGiveOneActionAPass) {
  ProbeElement* probe = AddBlock(100, 100, 50, kRed);
  Focus(probe);
  Press(kScanDown);
  Press(kScanDown);
  Press(kScanUp);
  Pass();
  EXPECT_THAT(probe->keys, ElementsAre(kActionDown));
  // The waiting keys are not lost here: each further pass delivers one more, in the order of the
  // presses.
  Pass();
  Pass();
  EXPECT_THAT(probe->keys, ElementsAre(kActionDown, kActionDown, kActionUp));
}

struct RELEASE_CASE {
  const char* name;
  int32_t release_x;
  int32_t release_y;
  bool move_between;
  bool clicks;
  // The test framework finds this by argument lookup and prints the name of a failing case instead
  // of its raw bytes.
  friend void PrintTo(const RELEASE_CASE& release, std::ostream* out) { *out << release.name; }
};

class ClickTolerance : public Screen, public ::testing::WithParamInterface<RELEASE_CASE> {};

TEST_P(ClickTolerance, ALeftReleaseNearThePressWithNoMoveBetweenClicks) {
  const RELEASE_CASE& release = GetParam();
  ProbeElement* probe = AddBlock(50, 50, 200, kRed);
  MovePointer(100, 100);
  Pass();
  PressLeft();
  Pass();
  if (release.move_between) {
    // The pointer comes back to the point of the press, so the distance is zero and the move alone
    // must prevent the click.
    MovePointer(101, 100);
    Pass();
    MovePointer(100, 100);
    Pass();
  }
  // This move and the release arrive in the same pass, so the move does not count as one between
  // press and release; only the distance decides.
  MovePointer(release.release_x, release.release_y);
  ReleaseLeft();
  Pass();
  EXPECT_EQ(probe->Count("up"), 1);
  EXPECT_EQ(probe->Count("click"), release.clicks ? 1 : 0);
}

// The press is at (100, 100). A release at (118, 85) is 18 and 15 pixels away and still clicks; at
// (121, 100) it is 21 away and does not.
INSTANTIATE_TEST_SUITE_P(Releases, ClickTolerance,
                         ::testing::Values(RELEASE_CASE{"WithinTwentyPixels", 118, 85, false, true},
                                           RELEASE_CASE{"TwentyOneToTheRight", 121, 100, false,
                                                        false},
                                           RELEASE_CASE{"AfterAMove", 100, 100, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Screen, AReleaseWithoutAPressNeverClicks) {
  ProbeElement* probe = AddBlock(0, 0, 200, kRed);
  MovePointer(10, 10);
  PressLeft();
  Pass();  // a press reported with the move: a press, no click yet
  // This point is only 11 pixels from (10, 10) on either axis, which is within the click distance,
  // so it must be taken as no press and not as a place on the screen.
  CPointerDispatcher::GetInstance()->SetPressPoint({-1, -1});
  ReleaseLeft();
  Pass();
  EXPECT_EQ(probe->Count("click"), 0);
}

// The focused view hears of no release elsewhere either: an edit box would commit its edit and
// could open a dialog while the window that cancelled the gestures is being shown.
TEST_F(Screen, CancellingGesturesEndsTheCaptureWithoutAClickOrAReleaseElsewhere) {
  ProbeElement* probe = AddBlock(0, 0, 200, kRed);
  ProbeElement* focused = AddBlock(300, 0, 100, kRed);
  Focus(focused);
  MovePointer(50, 50);
  Pass();
  PressLeft();
  Pass();
  CApplication::GetInstance()->CancelPointerGestures();
  EXPECT_EQ(CPointerDispatcher::GetInstance()->GetCapturedView(), nullptr);
  // The captured view still gets its up event, so that it can leave its pressed state, but no
  // click follows.
  EXPECT_EQ(probe->Count("up"), 1);
  EXPECT_EQ(probe->Count("click"), 0);
  EXPECT_EQ(focused->Count("elsewhere"), 0);

  // A real release elsewhere still reaches it.
  ReleaseLeft();
  Pass();
  // The release before this belongs to the cancelled press, so a new press and release are needed
  // to make an ordinary click outside the focused view.
  PressLeft();
  Pass();
  ReleaseLeft();
  Pass();
  EXPECT_EQ(focused->Count("elsewhere"), 1);
}

// Logs the order of the calls alone. Moves are logged too, so a stray one would show in a test
// that keeps the pointer still.
class ButtonLog final : public CPointerListener {
 public:
  void OnPointerMove(int32_t, int32_t, uint32_t) override { log.push_back("move"); }
  void OnLeftButtonDown(int32_t, int32_t, uint32_t) override { log.push_back("left down"); }
  void OnLeftButtonUp(int32_t, int32_t, uint32_t) override { log.push_back("left up"); }
  void OnRightButtonDown(int32_t, int32_t, uint32_t) override { log.push_back("right down"); }
  void OnRightButtonUp(int32_t, int32_t, uint32_t) override { log.push_back("right up"); }
  void OnThirdButton(int32_t, int32_t, uint32_t) override { log.push_back("third"); }
  std::vector<std::string> log;
};

TEST_F(Screen, AButtonTakingOverFromAnotherEndsTheFirstAfterTheNewPress) {
  ButtonLog buttons;
  ASSERT_GE(CApplication::GetInstance()->AddPointerListener(&buttons), 0);
  PressLeft();
  Pass();
  // Left release and right press reach the loop in one pass, so it has to order them itself: the
  // new press is reported before the old release.
  ReleaseLeft();
  PressRight();
  Pass();
  ReleaseRight();
  PressThird();
  Pass();
  // The listener is a local variable, so it must be unregistered before the test returns.
  CApplication::GetInstance()->RemovePointerListener(&buttons);
  EXPECT_THAT(buttons.log, ElementsAre("left down", "right down", "left up", "third", "right up"));
}

TEST_F(Screen, TheWheelActsAsUpAndDownAndLeavesTheCursorInPlace) {
  ProbeElement* probe = AddBlock(100, 100, 50, kRed);
  Focus(probe);
  // Puts the pointer outside the block, which shows that the wheel acts on the focused view and
  // not on the one under the pointer.
  MovePointer(300, 200);
  Pass();
  TurnWheel(true);
  Pass();
  TurnWheel(false);
  Pass();
  EXPECT_THAT(probe->keys, ElementsAre(kActionUp, kActionDown));
  EXPECT_EQ(CursorView()->GetX(), 300);
  EXPECT_EQ(CursorView()->GetY(), 200);
}

TEST_F(Screen, FortyOneDisjointChangesInOnePassGiveOneFullScreenBlit) {
  std::vector<ProbeElement*> blocks;
  // The blocks are 40 pixels wide and 90 apart, ten to a row, so no two touch and each change is
  // an area of its own.
  for (int i = 0; i < 41; ++i)
    blocks.push_back(AddBlock(10 + (i % 10) * 90, 10 + (i / 10) * 90, 40, kRed));
  Pass();
  ClearBlits();
  for (ProbeElement* block : blocks) block->GetView()->SetBackgroundColor(kBlue);
  Pass();
  ASSERT_EQ(Blits().size(), 1u);
  EXPECT_EQ(Blits()[0].width, kScreenWidth);
  EXPECT_EQ(Blits()[0].height, kScreenHeight);
  EXPECT_EQ(Pixel(40, 40), 0x0000FFu);
}

class CountingTimer final : public CTimerCallback {
 public:
  void OnTimerTick() override { ++ticks; }
  int ticks = 0;
};

TEST_F(Screen, APeriodThreeTimerFiresEveryThreeHundredMilliseconds) {
  CountingTimer timer;
  const uint32_t id = CTimerTable::GetInstance()->AddTimer(&timer, 3);
  // The clock is calibrated against a stall, so a millisecond more makes each tick certain.
  for (int tenth = 1; tenth <= 9; ++tenth) Wait(101);
  // Nine waits make 909 ms, which is nine ticks of 100 ms; a period of three fires on the third,
  // sixth and ninth.
  EXPECT_EQ(timer.ticks, 3);
  CTimerTable::GetInstance()->RemoveTimer(id);
}

TEST_F(Screen, APollThreeHundredFiftyMillisecondsLateRunsThreeTicks) {
  CountingTimer timer;
  const uint32_t id = CTimerTable::GetInstance()->AddTimer(&timer, 1);
  Wait(351);
  // The late poll makes up for all three whole ticks in 351 ms, and the remainder is kept for the
  // next poll.
  EXPECT_EQ(timer.ticks, 3);
  Wait(51);  // with the 50 ms carried over, the fourth tick is due
  EXPECT_EQ(timer.ticks, 4);
  CTimerTable::GetInstance()->RemoveTimer(id);
}

TEST_F(Screen, AViewTimerStopsWhenItsViewIsDestroyed) {
  ProbeElement* probe = AddBlock(0, 0, 10, kRed);
  VIEW_TIMER_ENTRY& entry = CTimerTable::GetInstance()->GetViewTimer(0);
  entry.target = probe->GetView();
  // With the countdown at one, the first tick is already due to fire.
  entry.period_ticks = entry.countdown = 1;
  entry.active = true;
  Wait(101);
  EXPECT_EQ(probe->timer_ticks, 1);
  // Destroys the target and the probe, so the probe's counter cannot be read any more; the entry
  // belongs to the table and can.
  ContentRoot()->RemoveChild(probe->GetView());
  Wait(200);
  // An entry left active would have called the destroyed view on the next tick.
  EXPECT_FALSE(entry.active);
}

// Counts the ticks of a timer of the table's second array.
class TickCounter : public CTimerCallback {
 public:
  void OnTimerTick() override { ++ticks; }
  int ticks = 0;
};

TEST_F(Screen, AFullTimerTableRefusesTheNextTimerAndItsIdEndsNothing) {
  CTimerTable* table = CTimerTable::GetInstance();
  std::vector<TickCounter> counters(kTimerTableEntries);
  std::vector<uint32_t> ids;
  for (TickCounter& counter : counters) ids.push_back(table->AddTimer(&counter, 1));
  // An id is the callback bit plus the index of the entry, so the first is the bit itself and the
  // last adds kTimerTableEntries - 1.
  EXPECT_EQ(ids.front(), kCallbackTimerBit);
  EXPECT_EQ(ids.back(), kCallbackTimerBit + kTimerTableEntries - 1);
  TickCounter refused;
  const uint32_t full = table->AddTimer(&refused, 1);
  EXPECT_EQ(full, kTimerTableFull);
  // The refused id is cleared by the owner as any other; it names no entry.
  table->RemoveTimer(full);
  Wait(101);
  EXPECT_EQ(refused.ticks, 0);
  EXPECT_EQ(counters.front().ticks, 1);
  EXPECT_EQ(counters.back().ticks, 1);

  // A removed timer frees its entry for the next.
  table->RemoveTimer(ids[5]);
  EXPECT_EQ(table->AddTimer(&refused, 1), ids[5]);
  // The 1 ms left over from the wait of 101 counts here, so 100 ms are enough for the second tick.
  Wait(100);
  EXPECT_EQ(refused.ticks, 1);
  EXPECT_EQ(counters[5].ticks, 1);
  // ids[5] now names the timer that was refused at first, so this loop removes that one as well.
  // All of the callbacks are locals and must be out of the table before they go.
  for (const uint32_t id : ids) table->RemoveTimer(id);
}

TEST_F(Screen, ARemovedHoveredFocusedViewVanishesAndIsForgotten) {
  ProbeElement* doomed = AddBlock(200, 200, 100, kRed);
  Focus(doomed);
  MovePointer(250, 250);
  Pass();
  PressLeft();
  Pass();  // hovered, captured and focused
  ASSERT_EQ(Pixel(210, 210), 0xFF0000u);

  // The view dies while it is hovered, captured and focused. The move, the release, the key and
  // the wheel turn below each go through one of those links, and none may reach it.
  ContentRoot()->RemoveChild(doomed->GetView());
  MovePointer(260, 260);
  Pass();
  ReleaseLeft();
  Pass();
  Press(kScanDown);
  Pass();
  TurnWheel(true);
  Pass();

  EXPECT_EQ(Pixel(210, 210), kScreenRgbBlack);
  // Nothing that accepts the pointer lies there any more: the screen view is under it.
  EXPECT_EQ(CPointerDispatcher::GetInstance()->GetHoveredView(), ScreenView());
  EXPECT_EQ(CPointerDispatcher::GetInstance()->GetCapturedView(), nullptr);
  EXPECT_TRUE(ScreenEqualsFullRepaint());
}

TEST_F(Screen, PartialRedrawEqualsAFullRepaintAfterAnySeriesOfChanges) {
  // The fixed seed repeats the same series on each run of the same build, so a failing step can be
  // replayed.
  std::mt19937 random(20261229);
  std::vector<CView*> views;
  // Gives null while no view exists, so the cases below check for it before they use the view.
  auto pick = [&]() -> CView* { return views.empty() ? nullptr : views[random() % views.size()]; };
  for (int step = 0; step < 300; ++step) {
    CView* view = pick();
    switch (random() % 12) {
      case 0: {
        // Half of the time an existing view becomes the parent, so that the tree grows in depth
        // and clipping, alpha and caching act on subtrees.
        CView* parent = (view != nullptr && random() % 2 == 0) ? view : ContentRoot();
        CRef<ProbeElement> probe = CRef<ProbeElement>::Adopt(new ProbeElement(
            parent, random() % 900, random() % 700, 10 + random() % 120, 0xFF000000 | random()));
        views.push_back(probe->GetView());
        break;
      }
      case 1:
        // Positions run from -50 to 949 across and from -50 to 709 down, so views also hang over
        // the left and top edges.
        if (view) view->SetPosition(random() % 1000 - 50, random() % 760 - 50);
        break;
      case 2:
        if (view) view->SetWidth(random() % 200);
        break;
      case 3:
        if (view) view->SetBackgroundColor(0xFF000000 | random());
        break;
      case 4:
        if (view) view->SetVisible(random() % 2 == 0);
        break;
      case 5:
        if (view) view->BringToFront();
        break;
      case 6:
        if (view) view->SetAlpha(static_cast<uint8_t>(random()));
        break;
      case 7:
        if (view) view->SendToBack();
        break;
      case 9:
        if (view) view->SetClipChildren(random() % 2 == 0);
        break;
      case 10:
        if (view) view->SetCacheSubtree(random() % 2 == 0);
        break;
      case 11:
        if (view) view->SetRotation(random() % 4 == 0 ? 30 : 0);
        break;
      case 8:
        if (view != nullptr) {
          // Removing a view removes its subtree: forget every view below it too.
          std::erase_if(views,
                        [&](CView* other) { return other != view && view->Contains(other); });
          std::erase(views, view);
          // Comes last because Contains needs the subtree intact, and because the removal destroys
          // the views that the list still named.
          view->GetParent()->RemoveChild(view);
        }
        break;
    }
    // Only about one step in four is followed by a pass, so several changes pile up in one redraw.
    if (random() % 4 == 0) Pass();
    if (step % 50 == 49) ASSERT_TRUE(ScreenEqualsFullRepaint()) << "after step " << step;
  }
  EXPECT_TRUE(ScreenEqualsFullRepaint());
}

TEST_F(Screen, TheScreenCanBeWrittenToAPng) {
  AddBlock(100, 100, 50, kRed);
  Pass();
  const std::string path = ::testing::TempDir() + "screen.png";
  ASSERT_TRUE(WriteScreenPng(path));
  FILE* file = std::fopen(path.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  unsigned char signature[8] = {};
  EXPECT_EQ(std::fread(signature, 1, sizeof(signature), file), sizeof(signature));
  std::fclose(file);
  // A PNG file starts with a byte that is not text, followed by the letters PNG, so the P is at
  // index 1.
  EXPECT_EQ(signature[1], 'P');
}

}  // namespace

namespace {

// A message box over a dialog: the inner loop ends when the box closes, and the dialog's loop
// goes on until the dialog closes.
class CNestedDialogs final : public CLoopPhaseHandler {
 public:
  void OnLoopPhase(uint32_t phase, uint32_t parameter) override {
    ++passes;
    // Asked for before the inner loop starts, because that loop calls this same handler again and
    // counts its own passes here.
    CApplication::GetInstance()->RequestLayoutPhase();  // here again next pass
    if (passes == kOpenBox) {
      CApplication::GetInstance()->RunModal();  // the box
      // Runs when the inner loop has returned. The nested calls have raised passes from 2 to 4 by
      // then, so 4 is stored.
      box_closed_at = passes;
    } else if (passes == kCloseBox || passes >= kCloseDialog) {
      // Ends the innermost loop: the box on pass 4, the dialog on pass 7. If the box took the
      // dialog down with it, passes would stop at 4.
      CApplication::GetInstance()->EndModal();
    }
  }
  static constexpr int kOpenBox = 2, kCloseBox = 4, kCloseDialog = 7;
  int passes = 0;
  int box_closed_at = 0;
};

TEST_F(Screen, ClosingAMessageBoxLeavesTheDialogUnderItOpen) {
  // Static because the handler is registered below and not taken out here, so it has to outlive
  // the test body.
  static CNestedDialogs dialogs;
  ASSERT_GE(CApplication::GetInstance()->AddLoopPhaseHandler(&dialogs, kLoopPhaseRender, 0), 0);
  CApplication::GetInstance()->RequestLayoutPhase();
  CApplication::GetInstance()->RunModal();  // the dialog
  EXPECT_EQ(dialogs.box_closed_at, CNestedDialogs::kCloseBox);
  EXPECT_EQ(dialogs.passes, CNestedDialogs::kCloseDialog);
}

}  // namespace
