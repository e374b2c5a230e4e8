// The text-mode page controls on a page parsed from a forms package, as the person at the
// keyboard meets them: what the screen shows, what each key changes, and what the controls
// report to their frame.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "browser/engine/hii_protocols.h"
#include "browser/engine/hii_string.h"
#include "browser/lib/wide_string.h"
#include "browser/text/control_map.h"
#include "browser/text/date_time_control.h"
#include "browser/text/day_of_week.h"
#include "browser/text/frame_object.h"
#include "browser/text/numeric_control.h"
#include "browser/text/page_control.h"
#include "browser/text/page_object.h"
#include "browser/text/screen_buffer.h"
#include "browser/text/text_control_overrides.h"
#include "browser/variables/setup_value.h"
#include "tests/browser/support/forms_fixture.h"
#include "tests/fake/bound_protocol.h"
#include "tests/fake/key_code_over_console.h"
#include "uefi/ifr_builder.h"
#include "uefi/key_code.h"

namespace {

constexpr EFI_GUID kEngineStringsGuid = {
    0x6A1C9E42, 0x3B7D, 0x4E58, {0x9C, 0x21, 0x5D, 0x8F, 0x04, 0xA7, 0xB3, 0x16}};
constexpr EFI_VARSTORE_ID kStore = 5;
// The date and time questions carry this flag and name no variable store; the weekday test sets
// the clock with set_time and finds the control's new date there with get_time.
constexpr uint8_t kDateFromClock = 0x10;
// Waits passed to PressLater are counted from the call, so keys queued together need growing
// multiples of this gap: 200, 400 and 600 ms for three keys in order.
constexpr uint64_t kKeyGapMilliseconds = 200;

// Ids start at 1 because IFR reserves question id 0 as invalid. The suppress and gray-out
// conditions name questions by these ids, not by their place on the page.
enum QUESTION : EFI_QUESTION_ID {
  kMode = 1,
  kFan,
  kRatio,
  kName,
  kOrder,
  kDate,
  kTime,
  kHidden,
  kGrey,
  kSecret,
  kMore,
  kApply,
};

// The controls of the page, in page order.
enum CONTROL_INDEX : UINTN {
  // Counted from 0 in the order ParsePage adds statements, suppressed ones included. The jump to
  // 15 skips the subtitle, reference, action and reset button at 11 to 14, which no test makes
  // alone. A statement inserted in ParsePage shifts every later value here.
  kModeControl,
  kFanControl,
  kRatioControl,
  kNameControl,
  kOrderControl,
  kDateControl,
  kTimeControl,
  kTextControl,
  kHiddenControl,
  kGreyControl,
  kSecretControl,
  kSuppressedSubtitle = 15,
  kGrayedSubtitle,
  kLongSubtitle,
};

// Offsets of the questions in the driver's 16-byte store.
constexpr uint16_t kModeAt = 0;
constexpr uint16_t kFanAt = 1;
constexpr uint16_t kRatioAt = 2;
// Four characters of two bytes each take bytes 4 to 11, so the ordered list can begin at 12.
constexpr uint16_t kNameAt = 4;
constexpr uint16_t kOrderAt = 12;
constexpr uint16_t kGreyAt = 15;
// A password of at most six two-byte characters fills bytes 16 to 27, which must stay below
// kStoreSize.
constexpr uint16_t kSecretAt = 16;
constexpr uint16_t kStoreSize = 32;

// One callback, copied out so that a test can compare it after the control's own buffer has
// changed or gone.
struct REPORT {
  uint32_t slot;
  uint16_t offset;
  uint32_t byte_count;
  std::vector<uint8_t> value;
};

// Each test gets a freshly parsed page. Controls made by Make report through OnReport into
// reports_, and draw into the screen buffer that Screen flushes and reads back.
class TextPageControls : public FormsFixture {
 protected:
  // These ids belong to the driver's own package list. The engine's strings in SetUp are a
  // separate list, so the same id can mean two texts: 20 is "Main form" here and "Invalid
  // Password" there.
  std::map<EFI_STRING_ID, std::u16string> Strings() const override {
    return {{10, u"Main"},   {20, u"Main form"},
            {30, u"Mode"},   {31, u"Fan"},
            {32, u"Ratio"},  {33, u"Name"},
            {34, u"Order"},  {35, u"Date"},
            {36, u"Time"},   {37, u"Board"},
            {38, u"Foyer"},  {40, u"Off"},
            {41, u"On"},     {45, u"Disk"},
            {46, u"Net"},    {47, u"Shell"},
            {48, u"Hidden"}, {49, u"Grey"},
            {50, u"Secret"}, {39, u"Settings"},
            {51, u"More"},   {52, u"Apply"},
            {53, u"Reset"},  {54, u"More settings"},
            {55, u"Dim"},    {56, u"Alpha Beta Gamma"}};
  }

  // The base fixture runs first, because the HII database and fake firmware used below come from
  // it. The page is parsed last. A fatal failure in here, or in ParsePage, keeps the test body
  // from running.
  void SetUp() override {
    FormsFixture::SetUp();
    STRING_PACKAGE strings;
    strings.language = "en-US";
    strings.strings = {{20, u"Invalid Password"},
                       {68, u"Create New Password"},
                       {69, u"Confirm New Password"},
                       {5, u"Enabled"},
                       {6, u"Disabled"},
                       {56, u"Ok"},
                       {57, u"Cancel"},
                       {60, u"Sunday"},
                       {61, u"Monday"},
                       {62, u"Tuesday"},
                       {63, u"Wednesday"},
                       {64, u"Thursday"},
                       {65, u"Friday"},
                       {66, u"Saturday"},
                       {71, u"ERROR"},
                       {74, u"Invalid Input Range"}};
    const std::vector<uint8_t> list =
        BuildPackageList(kEngineStringsGuid, {BuildStringPackage(strings)});
    ASSERT_EQ(gHiiDatabase->new_package_list(
                  gHiiDatabase, reinterpret_cast<const EFI_HII_PACKAGE_LIST_HEADER*>(list.data()),
                  firmware().DriverImage(), &gEngineHiiHandle),
              EFI_SUCCESS);
    // Kept in a member, since the protocol installed on the console input handle comes from this
    // object and has to last beyond SetUp.
    key_code_ = std::make_unique<KeyCodeOverConsole>(firmware().console());
    firmware().protocols().InstallPlatformProtocol(SystemTable()->console_in_handle,
                                                   kKeyCodeProtocolGuid, key_code_->Protocol());
    ASSERT_EQ(SelectConsoleMode(), EFI_SUCCESS);
    ASSERT_EQ(InitScreenBuffers(), EFI_SUCCESS);
    ParsePage();
  }

  // Controls are destroyed through their method tables, so they must go while the screen buffers
  // and the firmware still stand. Left to the member destructors, they would go only after the
  // base TearDown.
  void TearDown() override {
    owned_.clear();
    FreeScreenBuffers();
    FormsFixture::TearDown();
  }

  // One question of every kind a text page shows, a suppressed one and a grayed-out one, all in
  // the driver's buffer store.
  void ParsePage() {
    // With every byte zero the mode question is 0, so both EqIdVal(kMode, 0) conditions below
    // hold: the first check box starts suppressed and the second grayed out.
    store_.assign(kStoreSize, 0);
    IfrPackageBuilder b;
    b.FormSet(kFormSetGuid, 10, 11).VarStore(kStoreGuid, kStore, kStoreSize, "Cfg");
    b.Form(1, 20);
    b.OneOf({.prompt = 30, .id = kMode, .var_store_id = kStore, .var_store_info = kModeAt},
            EFI_IFR_NUMERIC_SIZE_1)
        .Option(40, 0, EFI_IFR_TYPE_NUM_SIZE_8, 0)
        .Option(41, 0, EFI_IFR_TYPE_NUM_SIZE_8, 1)
        .End();
    b.Checkbox({.prompt = 31, .id = kFan, .var_store_id = kStore, .var_store_info = kFanAt}).End();
    // The range is 5 to 0x1234, which is 4660, in steps of 7. The store's 0 lies below the
    // minimum, yet the range test finds the field showing 5.
    b.Numeric({.prompt = 32, .id = kRatio, .var_store_id = kStore, .var_store_info = kRatioAt},
              EFI_IFR_NUMERIC_SIZE_2 | EFI_IFR_DISPLAY_UINT_DEC, {5, 0x1234, 7})
        .End();
    b.String({.prompt = 33, .id = kName, .var_store_id = kStore, .var_store_info = kNameAt}, 2, 4)
        .End();
    b.OrderedList({.prompt = 34, .id = kOrder, .var_store_id = kStore, .var_store_info = kOrderAt},
                  3)
        .Option(45, 0, EFI_IFR_TYPE_NUM_SIZE_8, 1)
        .Option(46, 0, EFI_IFR_TYPE_NUM_SIZE_8, 2)
        .Option(47, 0, EFI_IFR_TYPE_NUM_SIZE_8, 3)
        .End();
    b.Date({.prompt = 35, .id = kDate}, kDateFromClock).End();
    b.Time({.prompt = 36, .id = kTime}, kDateFromClock).End();
    b.Text(37, 0, 38);
    // Two scopes are open here: the check box closes its own with the chained End, and the End on
    // the next line closes the condition. Without the second, the statements that follow would be
    // suppressed too.
    b.SuppressIf().EqIdVal(kMode, 0);
    b.Checkbox({.prompt = 48, .id = kHidden, .var_store_id = kStore, .var_store_info = 14}).End();
    b.End();
    b.GrayOutIf().EqIdVal(kMode, 0);
    b.Checkbox({.prompt = 49, .id = kGrey, .var_store_id = kStore, .var_store_info = kGreyAt})
        .End();
    b.End();
    b.Password({.prompt = 50, .id = kSecret, .var_store_id = kStore, .var_store_info = kSecretAt},
               2, 6)
        .End();
    b.Subtitle(39);
    b.Ref({.prompt = 51, .id = kMore}, 2);
    b.Action({.prompt = 52, .id = kApply}).End();
    b.ResetButton(53, 0, EFI_HII_DEFAULT_CLASS_STANDARD);
    // A condition that is constantly true hides this subtitle whatever the mode is; the gray-out
    // after it works the same way. Both subtitles use string 55, so only the one drawn by a test
    // can put "Dim" on the screen.
    b.SuppressIf().Op(EFI_IFR_TRUE_OP);
    b.Subtitle(55);
    b.End();
    b.GrayOutIf().Op(EFI_IFR_TRUE_OP);
    b.Subtitle(55);
    b.End();
    b.Subtitle(56);
    b.End();
    b.Form(2, 54).End();
    Parse(b.Build());
    // Zeros would match none of the list's option values 1, 2 and 3, so the order is written
    // through the setup value interface once parsing has given the control its variable slot.
    const uint8_t order[] = {1, 2, 3};
    ASSERT_EQ(
        SetSetupValue(Control(1, kOrderControl)->variable_slot, kOrderAt, sizeof(order), order),
        EFI_SUCCESS);
  }

  // A control of the page made as the frame makes it, reporting to this test.
  OBJECT_BASE* Make(UINTN index) {
    // The low type bits select the map entry, whose methods create the object. Callback, size and
    // position are set before initialize. All controls made here share column 3, row 3, so one
    // drawn later covers an earlier one.
    const CONTROL_RECORD* record = Control(1, index);
    const CONTROL_MAP_ENTRY* entry = FindControlMapEntry(record->control_type & kControlTypeMask);
    // An EXPECT with an early return, because gtest's ASSERT macros cannot be used in a function
    // that returns a value.
    EXPECT_NE(entry, nullptr);
    if (entry == nullptr) return nullptr;
    OBJECT_BASE* control = nullptr;
    EXPECT_EQ(static_cast<const OBJECT_METHODS*>(entry->methods)->create(&control), EFI_SUCCESS);
    control->methods->set_callback(control, this, OnReport, nullptr);
    SetDimensions(control, 47, 1);
    ControlMethods(control)->set_position(control, 3, 3);
    EXPECT_EQ(control->methods->initialize(control, record), EFI_SUCCESS);
    // Ownership passes to owned_ and the caller gets a borrowed pointer, good until TearDown.
    owned_.emplace_back(control);
    return control;
  }

  // Static, so it can serve as a plain callback; owner is the fixture that Make handed to
  // set_callback. The bytes are copied at once, as many as byte_count says.
  static void OnReport(void* owner, OBJECT_BASE*, void* data) {
    auto* test = static_cast<TextPageControls*>(owner);
    const auto* report = static_cast<const CONTROL_CALLBACK_DATA*>(data);
    const auto* bytes = static_cast<const uint8_t*>(report->value);
    test->reports_.push_back({report->slot_or_page, report->offset, report->byte_count,
                              std::vector<uint8_t>(bytes, bytes + report->byte_count)});
  }

  // Offers one key to a control as a text-mode loop does.
  EFI_STATUS Offer(OBJECT_BASE* control, CHAR16 character, uint16_t scan = 0) {
    // The action lives on the stack for one call only. The result tells whether the control used
    // the key: EFI_UNSUPPORTED leaves it for someone else.
    TIMER_OBJECT action = {};
    action.methods = &gTimerObjectMethods;
    action.kind = kActionKindKey;
    action.data.key.scan_code = scan;
    action.data.key.unicode_char = character;
    return control->methods->handle_action(control, &action);
  }

  // Not for grayed-out controls, whose set_focus answers EFI_UNSUPPORTED. A failure here returns
  // from this helper alone, and the calling test goes on.
  void Focus(OBJECT_BASE* control) {
    ASSERT_EQ(ControlMethods(control)->set_focus(control, true), EFI_SUCCESS);
  }

  // The questions in the driver's buffer store share one variable slot, so the mode control's slot
  // stands for all their reports.
  UINTN Slot() { return Control(1, kModeControl)->variable_slot; }

  // Drawing reaches the console only with the flush, so that comes first. Rows are joined by a
  // newline, and a text broken over two rows is therefore not found by a search.
  std::u16string Screen() {
    FlushScreenBuffer();
    std::u16string all;
    for (size_t row = 0; row < firmware().console().Rows(); ++row) {
      all += firmware().console().RowText(row) + u"\n";
    }
    return all;
  }

  // Objects come from a create method, not from new, so the owning pointers must free them through
  // their own destroy method.
  struct Destroy {
    void operator()(OBJECT_BASE* object) const { object->methods->destroy(object, true); }
  };
  std::vector<std::unique_ptr<OBJECT_BASE, Destroy>> owned_;
  std::vector<REPORT> reports_;
  std::unique_ptr<KeyCodeOverConsole> key_code_;
};

TEST_F(TextPageControls, APageDrawsEveryKindAndLeavesTheSuppressedOut) {
  OBJECT_BASE* object = nullptr;
  ASSERT_EQ(PageCreate(&object), EFI_SUCCESS);
  std::unique_ptr<OBJECT_BASE, Destroy> page(object);
  // The same page number that Control(1, index) uses, so the page drawn is the one ParsePage
  // describes. It must be set before initialize, which gets no record here.
  SetPageIndex(reinterpret_cast<PAGE_OBJECT*>(object), 1);
  ASSERT_EQ(object->methods->initialize(object, nullptr), EFI_SUCCESS);
  ASSERT_EQ(object->methods->draw(object), EFI_SUCCESS);
  const std::u16string screen = Screen();
  for (const char16_t* shown :
       {u"Main",     u"Mode",        u"[Off]", u"Fan",    u"[Disabled]", u"Ratio",
        u"5",        u"Name",        u"Order", u"[Disk]", u"[Net]",      u"[Shell]",
        u"Date",     u"Time",        u"Board", u"Foyer",  u"Grey",       u"Secret",
        u"Settings", u"\u25BA More", u"Apply", u"Reset"}) {
    const std::u16string text(shown);
    // The search covers the whole screen and proves that a text is present, not where it stands.
    // Narrowing the text serves the failure message only.
    EXPECT_NE(screen.find(text), std::u16string::npos) << std::string(text.begin(), text.end());
  }
  EXPECT_EQ(screen.find(u"Hidden"), std::u16string::npos);

  // The grayed-out check box takes neither the focus nor a key.
  OBJECT_BASE* grey = Make(kGreyControl);
  EXPECT_EQ(ControlMethods(grey)->set_focus(grey, true), EFI_UNSUPPORTED);
  EXPECT_EQ(Offer(grey, u'+'), EFI_UNSUPPORTED);
  // A grayed-out control is still drawn, but says so with its own status instead of EFI_SUCCESS.
  EXPECT_EQ(grey->methods->draw(grey), kDrawnGrayedOut);
  EXPECT_TRUE(reports_.empty());
}

TEST_F(TextPageControls, KeysChangeValuesAndReportSlotOffsetAndSize) {
  OBJECT_BASE* mode = Make(kModeControl);
  Focus(mode);
  EXPECT_EQ(Offer(mode, u'+'), EFI_SUCCESS);

  OBJECT_BASE* fan = Make(kFanControl);
  Focus(fan);
  EXPECT_EQ(Offer(fan, u'+'), EFI_SUCCESS);

  OBJECT_BASE* ratio = Make(kRatioControl);
  Focus(ratio);
  // The first digit replaces the 5 on show, so the field reads 12. The g is no decimal digit and
  // is passed on. Nothing is reported until Enter, which sends 12 once.
  EXPECT_EQ(Offer(ratio, u'1'), EFI_SUCCESS);
  EXPECT_EQ(Offer(ratio, u'2'), EFI_SUCCESS);
  EXPECT_EQ(Offer(ratio, u'g'), EFI_UNSUPPORTED);
  EXPECT_EQ(Offer(ratio, u'\r'), EFI_SUCCESS);

  OBJECT_BASE* order = Make(kOrderControl);
  Focus(order);
  EXPECT_EQ(Offer(order, u'\r'), EFI_SUCCESS);  // opens the list on its first entry
  EXPECT_EQ(Offer(order, u'-'), EFI_SUCCESS);   // which moves one place down
  EXPECT_EQ(Offer(order, u'\r'), EFI_SUCCESS);  // and the list closes

  OBJECT_BASE* name = Make(kNameControl);
  Focus(name);
  // Enter opens an edit that reads further keys from the console before handle_action returns, so
  // those keys have to be queued before the Offer. The last one, at 600 ms, ends the edit.
  PressLater(kKeyGapMilliseconds, Key::Char(u'a'));
  PressLater(2 * kKeyGapMilliseconds, Key::Char(u'b'));
  PressLater(3 * kKeyGapMilliseconds, Key::Char(u'\r'));
  EXPECT_EQ(Offer(name, u'\r'), EFI_SUCCESS);

  const uint32_t slot = static_cast<uint32_t>(Slot());
  // Reports come in the order the controls were worked above. Values are little-endian, so 12 is
  // {12, 0}. The name fills its maximum of four characters, 8 bytes, with zeros after "ab".
  const std::vector<REPORT> expected = {
      {slot, kModeAt, 1, {1}},
      {slot, kFanAt, 1, {1}},
      {slot, kRatioAt, 2, {12, 0}},
      {slot, kOrderAt, 3, {2, 1, 3}},
      {slot, kNameAt, 8, {'a', 0, 'b', 0, 0, 0, 0, 0}},
  };
  // Fatal on a mismatch, since the loop below indexes both vectors by the expected count.
  ASSERT_EQ(reports_.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(reports_[i].slot, expected[i].slot);
    EXPECT_EQ(reports_[i].offset, expected[i].offset);
    EXPECT_EQ(reports_[i].byte_count, expected[i].byte_count);
    EXPECT_EQ(reports_[i].value, expected[i].value);
  }
}

TEST_F(TextPageControls, ANewPasswordIsReportedOnlyWhenItsConfirmationMatches) {
  struct CASE {
    std::u16string typed;
    std::u16string confirmed;
    bool reported;
  };
  // The refused pair runs first, and each round clears the reports and makes a new control, so
  // neither round depends on the other.
  for (const CASE& c : {CASE{u"abc", u"abd", false}, CASE{u"abc", u"abc", true}}) {
    SCOPED_TRACE(std::string(c.confirmed.begin(), c.confirmed.end()));
    reports_.clear();
    OBJECT_BASE* secret = Make(kSecretControl);
    Focus(secret);
    uint64_t at = 0;
    // Both entries end with their own Enter. For "abc" and "abd" that makes eight keys, from 200
    // to 1600 ms, and the key that closes the error follows at 1800 ms.
    for (CHAR16 ch : c.typed + u"\r" + c.confirmed + u"\r") {
      PressLater(at += kKeyGapMilliseconds, Key::Char(ch));
    }
    if (!c.reported) PressLater(at += kKeyGapMilliseconds, Key::Enter());  // closes the error
    // A mismatch still counts as a handled key, so the status cannot tell the two cases apart;
    // only the reports can.
    EXPECT_EQ(Offer(secret, u'\r'), EFI_SUCCESS);
    if (!c.reported) {
      EXPECT_TRUE(reports_.empty());
      continue;
    }
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_EQ(reports_[0].offset, kSecretAt);
    EXPECT_EQ(reports_[0].byte_count, 12u);  // twice the maximum of six characters
    EXPECT_EQ(reports_[0].value, (std::vector<uint8_t>{'a', 0, 'b', 0, 'c', 0, 0, 0, 0, 0, 0, 0}));
  }
}

TEST_F(TextPageControls, ANumberOutOfRangeIsRefusedAndTheOldTextReturns) {
  OBJECT_BASE* ratio = Make(kRatioControl);
  Focus(ratio);
  // 99999 is above the maximum of 4660. The digits' own results are left unchecked, because what
  // counts is the state after Enter.
  for (CHAR16 c : std::u16string(u"99999")) Offer(ratio, c);
  PressLater(kKeyGapMilliseconds, Key::Char(u'\r'));  // the person closes the message
  EXPECT_EQ(Offer(ratio, u'\r'), EFI_SUCCESS);
  EXPECT_TRUE(reports_.empty());
  EXPECT_EQ(std::u16string(reinterpret_cast<NUMERIC_CONTROL*>(ratio)->field.edit_text), u"5");
}

TEST_F(TextPageControls, WeekdaysAndAMonthStepThatTheClockRefuses) {
  struct CASE {
    uint16_t year;
    uint8_t month;
    uint8_t day;
    UINTN weekday;
  };
  // Weekdays count from Sunday as 0. The dates cover a leap day (Thursday, 4), the start of a
  // century year that is a leap year (Saturday, 6) and a late December day (Tuesday, 2).
  for (const CASE& c : {CASE{2024, 2, 29, 4}, CASE{2000, 1, 1, 6}, CASE{2026, 12, 29, 2}}) {
    EFI_TIME date = {.year = c.year, .month = c.month, .day = c.day};
    EXPECT_EQ(GetDayOfWeek(date), c.weekday) << c.year << "-" << int{c.month} << "-" << int{c.day};
  }

  EFI_TIME now = {};
  // Reading the clock first gives the fields not set below valid values. One month after January
  // 31 would be February 31, which is no date, so the day falls back to 1.
  ASSERT_EQ(RuntimeServices()->get_time(&now, nullptr), EFI_SUCCESS);
  now.year = 2025;
  now.month = 1;
  now.day = 31;
  ASSERT_EQ(RuntimeServices()->set_time(&now), EFI_SUCCESS);
  OBJECT_BASE* date = Make(kDateControl);
  Focus(date);
  EXPECT_EQ(Offer(date, u'+'), EFI_SUCCESS);  // the month field is first
  ASSERT_EQ(RuntimeServices()->get_time(&now, nullptr), EFI_SUCCESS);
  EXPECT_EQ(now.month, 2);
  EXPECT_EQ(now.day, 1);
  EXPECT_EQ(now.year, 2025);
  // The test never calls draw, so the control must have redrawn itself on the key, with the
  // weekday worked out for the new date.
  EXPECT_NE(Screen().find(u"[Saturday 02/01/2025]"), std::u16string::npos);
}

TEST_F(TextPageControls, AfterTheOverridesDateTimeAndNumberUseTheBoardsHandlers) {
  // The method tables are globals shared by every test in the process. These copies are put back
  // at the end, so later tests find the original handlers.
  const CONTROL_METHODS date_methods = gDateControlMethods;
  const CONTROL_METHODS time_methods = gTimeControlMethods;
  const CONTROL_METHODS numeric_methods = gNumericControlMethods;
  InstallTextControlOverrides();
  InstallTextControlOverrides();  // twice writes the same

  OBJECT_BASE* date = Make(kDateControl);
  EXPECT_EQ(date->methods->draw(date), EFI_UNSUPPORTED);
  OBJECT_BASE* ratio = Make(kRatioControl);
  Focus(ratio);
  EXPECT_EQ(ratio->methods->draw(ratio), EFI_UNSUPPORTED);
  // Before the overrides the same control takes a typed 1, as the key test above shows; now it
  // leaves digits and plus alike.
  EXPECT_EQ(Offer(ratio, u'+'), EFI_UNSUPPORTED);
  EXPECT_EQ(Offer(ratio, u'1'), EFI_UNSUPPORTED);

  // A select anywhere on the time control's row moves to its next field.
  OBJECT_BASE* time = Make(kTimeControl);
  Focus(time);
  TIMER_OBJECT click = {};
  click.methods = &gTimerObjectMethods;
  click.kind = kActionKindPointer;
  // The control starts at column 3 and is 47 wide, so column 79 lies far outside it and only the
  // row can match.
  click.data.pointer = {.row = AsControl(time)->row, .column = 79, .button_event = 4};
  EXPECT_EQ(time->methods->handle_action(time, &click), EFI_SUCCESS);
  EXPECT_EQ(reinterpret_cast<DATE_TIME_CONTROL*>(time)->current_field, kTimeMinute);

  // In the overridden date control typed digits and Tab leave the date; Plus writes it.
  Focus(date);
  EFI_TIME before = {};
  ASSERT_EQ(RuntimeServices()->get_time(&before, nullptr), EFI_SUCCESS);
  // Month is the first field of a date control, so a digit that took effect would change the month
  // compared below.
  Offer(date, u'1');
  Offer(date, u'\t');
  EFI_TIME after = {};
  ASSERT_EQ(RuntimeServices()->get_time(&after, nullptr), EFI_SUCCESS);
  EXPECT_EQ(after.month, before.month);

  gDateControlMethods = date_methods;
  gTimeControlMethods = time_methods;
  gNumericControlMethods = numeric_methods;
}

// A subtitle follows its conditions; in the help frame a text longer than its rows scrolls with
// 'm' and 'k', never past its last line, and the keys still go on to the frame.
TEST_F(TextPageControls, ASubtitleFollowsItsConditionsAndScrollsInTheHelpFrame) {
  constexpr uint8_t kGrayedOut = 8;
  constexpr uint16_t kColumn = 3;
  constexpr uint16_t kRow = 3;
  OBJECT_BASE* hidden = Make(kSuppressedSubtitle);
  EXPECT_EQ(hidden->methods->draw(hidden), EFI_UNSUPPORTED);
  OBJECT_BASE* dim = Make(kGrayedSubtitle);
  ASSERT_EQ(dim->methods->draw(dim), EFI_SUCCESS);
  EXPECT_NE(Screen().find(u"Dim"), std::u16string::npos);
  // The low four bits of a cell's attribute hold the foreground colour; the mask drops the
  // background.
  EXPECT_EQ(firmware().console().Cell(kColumn, kRow).attribute & 0x0F, kGrayedOut);

  OBJECT_BASE* help = Make(kLongSubtitle);
  FRAME_OBJECT frame = {};
  frame.layout.frame_type = kHelpFrame;
  // The control looks to its owner for the kind of frame it is in, so a zeroed frame with only its
  // type set is enough.
  help->owner = &frame;
  // At width 6 no two of the words fit together, so "Alpha", "Beta" and "Gamma" each take a line.
  // The first visible line can then be 0 or 1, that is 3 lines less 2 rows.
  SetDimensions(help, 6, 2);  // three lines of text in two rows
  ControlMethods(help)->set_position(help, kColumn, kRow);
  // Screen is called for its flush alone. The three blanks in the expected rows are the columns
  // left of kColumn.
  const auto shown = [this] {
    Screen();
    return firmware().console().RowText(kRow) + u"/" + firmware().console().RowText(kRow + 1);
  };
  ASSERT_EQ(help->methods->draw(help), EFI_SUCCESS);
  EXPECT_EQ(shown(), u"   Alpha/   Beta");
  // The text scrolls although the status says the key was not used; that status is what lets the
  // frame see it as well.
  EXPECT_EQ(Offer(help, u'm'), EFI_UNSUPPORTED);
  EXPECT_EQ(shown(), u"   Beta/   Gamma");
  Offer(help, u'm');
  EXPECT_EQ(shown(), u"   Beta/   Gamma");
  Offer(help, u'k');
  EXPECT_EQ(shown(), u"   Alpha/   Beta");
  // The frame is a local and the control lives in owned_ until TearDown, so the pointer is cleared
  // before the frame goes.
  help->owner = nullptr;
}

}  // namespace
