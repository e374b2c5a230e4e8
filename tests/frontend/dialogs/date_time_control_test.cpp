// The date and time controls of a setup page as a person uses them: Enter opens the editor, the
// arrows move between the fields and step them with wrap-around, Enter hands the edited value on,
// and a click elsewhere closes the editor without one.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "browser/engine/browser_action.h"
#include "frontend/date_control.h"
#include "frontend/time_control.h"
#include "gui/framework/application.h"
#include "gui/framework/element.h"
#include "gui/framework/ref_ptr.h"
#include "gui/framework/setup_value_text.h"
#include "gui/framework/view.h"
#include "tests/fake/firmware_test.h"
#include "tests/gui/gui_stage.h"

namespace {

using testing::ElementsAre;

// One callback event, with its payload copied out so that it can be examined after the callback
// has returned.
struct REPORT {
  int32_t code;
  int32_t extra;  // the editor state, or -1
  EFI_TIME value;
  bool has_value;
};
// Global because the callback is a plain function; SetUp empties it so that no test sees the
// reports of another.
std::vector<REPORT> gReports;

// The event code decides what extra points to: an editor state for kEventTimerTick, a whole
// EFI_TIME for kEventActivated. The latter is copied bytewise, since the pointer's type is that of
// a single integer.
void Record(uint64_t, WIDGET_EVENT* event, int32_t* extra) {
  REPORT report = {event->code, -1, {}, false};
  if (event->code == kEventTimerTick && extra != nullptr) report.extra = *extra;
  if (event->code == kEventActivated && extra != nullptr) {
    std::memcpy(&report.value, extra, sizeof(report.value));
    report.has_value = true;
  }
  gReports.push_back(report);
}

// The editor's openings and closings in the order they were reported, with other events left out.
std::vector<int32_t> EditorStates() {
  std::vector<int32_t> states;
  for (const REPORT& report : gReports) {
    if (report.code == kEventTimerTick) states.push_back(report.extra);
  }
  return states;
}

class DateTimeControls : public FirmwareTest {
 protected:
  void SetUp() override {
    FirmwareTest::SetUp();
    // The stage is handed the fake firmware, so the base fixture has to be set up first.
    ASSERT_TRUE(stage_.Start(&firmware()));
    gReports.clear();
  }

  // Builds a date or time control with its callback and value in place, then gives it the focus.
  // The time fields default to 0 for date controls. The value type has to suit the control class,
  // as both go through the same SetValue.
  template <typename T>
  CRef<T> Make(uint32_t value_type, uint16_t year, uint8_t month, uint8_t day, uint8_t hour = 0,
               uint8_t minute = 0, uint8_t second = 0) {
    CRef<T> control = CRef<T>::Adopt(new T(stage_.ContentRoot()));
    control->GetView()->SetWidth(300);
    control->GetView()->SetHeight(40);
    control->SetCallbackContext(1);
    control->SetCallback(Record);
    control->SetValueType(value_type);
    EFI_TIME time = {};
    time.year = year;
    time.month = month;
    time.day = day;
    time.hour = hour;
    time.minute = minute;
    time.second = second;
    control->SetValue(&time, sizeof(time));
    // As a page row: in the focus lists and focused.
    control->SetFocusable(true);
    control->RegisterFocusable();
    CApplication::GetInstance()->SetFocusView(control->GetView());
    return control;
  }

  GuiStage stage_;
};

TEST_F(DateTimeControls, TheEditorStepsTheMonthAndLeavesTheDayForSet) {
  CRef<CDateControl> date = Make<CDateControl>(kValueDate, 2024, 1, 31);
  ASSERT_TRUE(date->HandleKey(kActionSelect));
  EXPECT_TRUE(date->IsEditorOpen());
  EXPECT_THAT(EditorStates(), ElementsAre(kEditorOpened));

  // The editor opens on the day, field 0. Right moves to the month, field 1, and up steps it from
  // 1 to 2. The day stays 31 although February 2024 has 29, and the value handed on below still
  // carries it.
  date->HandleKey(kActionRight);
  date->HandleKey(kActionUp);
  EXPECT_EQ(date->FieldValue(1), 2);
  EXPECT_EQ(date->FieldValue(0), 31) << "a month change leaves the day";

  date->HandleKey(kActionSelect);
  EXPECT_FALSE(date->IsEditorOpen());
  // Keeps the last activation. The pointer goes into gReports, so no event may be recorded while
  // it is in use.
  const REPORT* set = nullptr;
  for (const REPORT& report : gReports) {
    if (report.code == kEventActivated) set = &report;
  }
  ASSERT_NE(set, nullptr);
  ASSERT_TRUE(set->has_value);
  EXPECT_EQ(set->value.year, 2024);
  EXPECT_EQ(set->value.month, 2);
  EXPECT_EQ(set->value.day, 31);
  // Enter closes the editor a second time; the second report is harmless.
  EXPECT_THAT(EditorStates(), ElementsAre(kEditorOpened, kEditorClosed, kEditorClosed));
}

TEST_F(DateTimeControls, FieldsWrapAtTheirEnds) {
  // The year is the top of its range and the day is the last of its month, so one step up wraps
  // each: day 28 to 1, and year 2100 to 1990.
  CRef<CDateControl> date = Make<CDateControl>(kValueDate, 2100, 2, 28);
  date->HandleKey(kActionSelect);
  date->HandleKey(kActionUp);
  EXPECT_EQ(date->FieldValue(0), 1) << "2100 is no leap year";
  // Left from the first field also wraps, to the year, which is field 2.
  date->HandleKey(kActionLeft);  // from the day to the year
  date->HandleKey(kActionUp);
  EXPECT_EQ(date->FieldValue(2), 1990);
  EXPECT_EQ(std::u16string(date->FieldText(2)), u"1990");

  CRef<CTimeControl> time = Make<CTimeControl>(kValueTime, 2024, 1, 1, 0, 7, 5);
  time->HandleKey(kActionSelect);
  // The time editor opens on the hour, so one step down from 0 gives 23.
  time->HandleKey(kActionDown);
  EXPECT_EQ(time->FieldValue(0), 23);
  EXPECT_EQ(std::u16string(time->FieldText(0)), u" 23 ");
  EXPECT_EQ(std::u16string(time->FieldText(2)), u"05") << "the seconds stand without spaces";
}

TEST_F(DateTimeControls, EscapeAndAClickElsewhereCloseWithoutAValue) {
  CRef<CTimeControl> time = Make<CTimeControl>(kValueTime, 2024, 1, 1, 12, 0, 0);
  time->HandleKey(kActionSelect);
  // Escape reports a single closing, unlike Enter, which reports two and hands on a value.
  time->HandleKey(kActionEscape);
  EXPECT_FALSE(time->IsEditorOpen());

  time->HandleKey(kActionSelect);
  CView* elsewhere = new CView(stage_.ContentRoot());
  // The event names a view other than the control as its target, which closes the editor as Escape
  // does.
  time->OnClickElsewhere(POINTER_EVENT{0, 0, 1, elsewhere});
  EXPECT_FALSE(time->IsEditorOpen());
  for (const REPORT& report : gReports) EXPECT_NE(report.code, kEventActivated);
  EXPECT_THAT(EditorStates(),
              ElementsAre(kEditorOpened, kEditorClosed, kEditorOpened, kEditorClosed));
}

TEST_F(DateTimeControls, ADisabledControlDoesNotOpen) {
  CRef<CDateControl> date = Make<CDateControl>(kValueDate, 2024, 1, 31);
  // A disabled control does not consume the key, and it reports nothing, not even an opening.
  date->SetState(kWidgetDisabled);
  EXPECT_FALSE(date->HandleKey(kActionSelect));
  EXPECT_FALSE(date->IsEditorOpen());
  EXPECT_TRUE(gReports.empty());
}

}  // namespace
