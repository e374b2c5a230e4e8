// The millisecond clock, the animation tick and the deferred-update list.
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gui/framework/animation_manager.h"
#include "gui/framework/deferred_action.h"
#include "gui/framework/deferred_update_list.h"
#include "gui/framework/millisecond_clock.h"
#include "tests/gui/gui_scenario.h"

namespace {

using ::testing::DoubleEq;
using ::testing::ElementsAre;

// Checks the tick-to-millisecond conversion, then drives the animation manager and the
// deferred-update list by direct calls and compares what listeners and actions have logged. The
// animation tests hand the manager times counted from the record's own start, so they wait for no
// real time. The manager and the update list are singletons that outlive a test, so the tests take
// their records out and release their nodes before they end.
class MillisecondClock : public GuiScenario {};

TEST_F(MillisecondClock, ConvertsWholeAndFractionalSeconds) {
  const uint64_t f = GetTscFrequency();
  EXPECT_EQ(TscToMilliseconds(f), 1000u);
  EXPECT_EQ(TscToMilliseconds(f * 7 / 2), 3500u);
  EXPECT_EQ(TscToMilliseconds(0), 0u);
  // Near the top of the counter nothing overflows.
  const uint64_t huge = ~uint64_t{0};
  // The whole seconds give the lower bound, and the rest of a second adds at most 999 ms, so a
  // product that wrapped around would miss this window.
  EXPECT_GE(TscToMilliseconds(huge), huge / f * 1000);
  EXPECT_LT(TscToMilliseconds(huge), huge / f * 1000 + 1000);
}

class Recorder final : public CAnimationListener {
 public:
  void OnFinished(ANIMATION_RECORD*) override { log.push_back("finished"); }
  void OnRepeated(ANIMATION_RECORD*) override { log.push_back("repeated"); }
  void OnStep(ANIMATION_RECORD*, double progress) override { steps.push_back(progress); }
  void OnMarker(ANIMATION_RECORD*, int index) override {
    log.push_back("marker " + std::to_string(index));
  }
  std::vector<std::string> log;
  std::vector<double> steps;
};

class Animation : public GuiScenario {
 protected:
  void SetUp() override {
    GuiScenario::SetUp();
    record.duration_ms = 500;
    record.listener = &recorder;
  }
  // The manager outlives the fixture that owns the record, so the record must leave its slot here.
  // This also runs after a test whose listener has already removed it.
  void TearDown() override { manager->Remove(&record); }
  void TickAt(uint32_t elapsed) { manager->Tick(record.start_ms + elapsed); }

  CAnimationManager* manager = CAnimationManager::GetInstance();
  ANIMATION_RECORD record;
  Recorder recorder;
};

TEST_F(Animation, StepsByElapsedTimeAndStopsAtTheEnd) {
  ASSERT_TRUE(manager->Start(&record));
  TickAt(250);
  // Halfway, the reversed progress is 1 - 0.5, so the same 0.5 is expected again.
  record.reverse = true;
  TickAt(250);
  record.reverse = false;
  // 600 ms is past the 500 ms duration: progress is held at 1.0 instead of 1.2, and the same tick
  // reports the finish.
  TickAt(600);
  EXPECT_THAT(recorder.steps, ElementsAre(DoubleEq(0.5), DoubleEq(0.5), DoubleEq(1.0)));
  EXPECT_THAT(recorder.log, ElementsAre("finished"));
  EXPECT_FALSE(record.running);
  EXPECT_FALSE(manager->IsRunning());
}

TEST_F(Animation, AutoReverseFlipsAtEachEnd) {
  record.auto_reverse = true;
  manager->Start(&record);
  TickAt(500);
  EXPECT_TRUE(record.reverse);
  TickAt(500);
  EXPECT_FALSE(record.reverse);
  // Each end reports finished, then repeated, and flips the direction while the record keeps
  // running.
  EXPECT_THAT(recorder.log, ElementsAre("finished", "repeated", "finished", "repeated"));
  EXPECT_TRUE(manager->IsRunning());
}

TEST_F(Animation, APausedAnimationContinuesWhereItStopped) {
  manager->Start(&record);
  TickAt(100);
  record.running = false;
  TickAt(150);   // pause begins at 150
  TickAt(2150);  // two seconds stopped
  record.running = true;
  // The 2000 ms between the pause at 150 and this tick do not count: 150 of 500 ms have run, which
  // gives 0.3.
  manager->Tick(record.start_ms + 2150);
  EXPECT_THAT(recorder.steps, ElementsAre(DoubleEq(0.2), DoubleEq(0.3)));
}

TEST_F(Animation, MarkersFireAtOrAfterTheirTimeAndNoStepDuringTheDelay) {
  record.delay_ms = 100;
  record.markers_ms[2] = 300;
  manager->Start(&record);
  TickAt(50);
  EXPECT_TRUE(recorder.steps.empty());
  // Marker times include the delay and progress does not: at 299 the step is (299 - 100) / 500 and
  // the marker at 300 is not yet due.
  TickAt(299);
  EXPECT_TRUE(recorder.log.empty());
  TickAt(300);
  EXPECT_THAT(recorder.log, ElementsAre("marker 2"));
  EXPECT_THAT(recorder.steps, ElementsAre(DoubleEq(199.0 / 500), DoubleEq(0.4)));
}

TEST_F(Animation, WithEverySlotTakenANewAnimationNeverSteps) {
  std::vector<ANIMATION_RECORD> others(kAnimationSlots);
  // A recorder of their own keeps the others' events out of the one that must stay empty.
  Recorder others_recorder;
  for (ANIMATION_RECORD& other : others) {
    other.duration_ms = 500;
    other.listener = &others_recorder;
    ASSERT_TRUE(manager->Start(&other));
  }
  EXPECT_FALSE(manager->Start(&record));
  TickAt(600);
  EXPECT_TRUE(recorder.steps.empty());
  EXPECT_TRUE(recorder.log.empty());
  for (ANIMATION_RECORD& other : others) manager->Remove(&other);
  // A freed slot takes it.
  ASSERT_TRUE(manager->Start(&record));
  TickAt(250);
  EXPECT_THAT(recorder.steps, ElementsAre(DoubleEq(0.5)));
}

TEST_F(Animation, AListenerThatEndsItsAnimatorStopsTheWalkOverIt) {
  class Ender final : public CAnimationListener {
   public:
    explicit Ender(CAnimationManager* manager) : manager_(manager) {}
    void OnStep(ANIMATION_RECORD* record, double) override {
      manager_->Remove(record);
      record->running = false;  // the record stands for an animator that is gone
      ++steps;
    }
    void OnFinished(ANIMATION_RECORD*) override { ADD_FAILURE() << "finished after removal"; }
    CAnimationManager* manager_;
    int steps = 0;
  };
  Ender ender(manager);
  record.listener = &ender;
  manager->Start(&record);
  // The tick lies past the end, so a finish would be due right after the step; the removal inside
  // OnStep has to suppress it.
  TickAt(700);
  EXPECT_EQ(ender.steps, 1);
  EXPECT_FALSE(manager->IsRunning());
}

class Marker final : public CDeferredAction {
 public:
  Marker(std::vector<std::string>* log, std::string name) : log_(log), name_(std::move(name)) {}
  void Action() override {
    log_->push_back(name_);
    if (next != nullptr) next->MarkPending();
  }
  Marker* next = nullptr;

 private:
  std::vector<std::string>* log_;
  std::string name_;
};

TEST(DeferredUpdates, AnActionThatMarksAnotherNodeIsFollowedInTheSameFlush) {
  std::vector<std::string> log;
  auto* first = new Marker(&log, "first");
  auto* second = new Marker(&log, "second");  // now at the head
  // The second node lies ahead of the first, so a single walk from the head would be past it by
  // the time the first one marks it.
  first->next = second;
  first->MarkPending();
  CDeferredUpdateList::GetInstance()->Flush();
  EXPECT_THAT(log, ElementsAre("first", "second"));
  EXPECT_FALSE(CDeferredUpdateList::GetInstance()->IsPending());
  first->Release();
  second->Release();
}

TEST(DeferredUpdates, AnActionMayReleaseItsOwnNode) {
  class SelfReleasing final : public CDeferredAction {
   public:
    explicit SelfReleasing(int* runs) : runs_(runs) {}
    void Action() override {
      ++*runs_;
      // Gives the node up while Flush is still running its action, so the flush may not touch the
      // node afterwards.
      Release();
    }
    int* runs_;
  };
  int runs = 0;
  auto* node = new SelfReleasing(&runs);
  // Never marked pending, so its null log is not used.
  auto* other = new Marker(nullptr, "unused");
  node->MarkPending();
  CDeferredUpdateList::GetInstance()->Flush();
  EXPECT_EQ(runs, 1);
  other->Release();
}

}  // namespace
