// The edit box as a person types into it: numbers checked against range, step and length, a
// refused number answered by one box, commit-on-leave, hexadecimal digits and passwords.
#include <memory>
#include <string>
#include <vector>

#include "browser/string_tokens.h"
#include "gmock/gmock.h"
#include "gui/framework/application.h"
#include "gui/framework/attribute_list.h"
#include "gui/framework/focus_manager.h"
#include "gui/framework/front_end_calls.h"
#include "gui/framework/pointer_dispatcher.h"
#include "gui/framework/ref_ptr.h"
#include "gui/framework/setup_value_text.h"
#include "gui/framework/view.h"
#include "gui/framework/widget_attribute_keys.h"
#include "gui/widgets/edit_box.h"
#include "gui/widgets/edit_range.h"
#include "gui/widgets/page_container.h"
#include "gui/widgets/text_look.h"
#include "tests/gui/gui_scenario.h"
#include "tests/gui/widgets/front_end_recorder.h"
#include "uefi/key_code.h"

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

constexpr uint64_t kItem = 0x1234;
constexpr uint32_t kViewId = 5;
constexpr char16_t kBackspace = 0x08;
constexpr char16_t kEnter = 0x0D;

struct REPORT {
  int32_t code;
  int64_t number;
  std::u16string text;
};
std::vector<REPORT>* gReports = nullptr;
uint32_t gReportedType = 0;

void Record(uint64_t context, WIDGET_EVENT* event, int32_t* extra) {
  REPORT report = {event->code, 0, {}};
  if (event->code == kEventActivated && extra != nullptr) {
    if (IsIntegerValueType(gReportedType)) {
      std::memcpy(&report.number, extra, sizeof(report.number));
    } else {
      report.text = reinterpret_cast<const char16_t*>(extra);
    }
  }
  gReports->push_back(report);
}

class EditBox : public GuiScenario {
 protected:
  void SetUp() override {
    GuiScenario::SetUp();
    gReports = &reports;
    other = CRef<CWidget>::Adopt(new CWidget(ContentRoot()));
    other->GetView()->SetPosition(100, 300);
    other->GetView()->SetWidth(200);
    other->GetView()->SetHeight(30);
    other->SetFocusable(true);
    other->SetState(kWidgetNormal);
    other->RegisterFocusable();
  }
  void TearDown() override {
    FreeAttributeList(&attributes);
    gReports = nullptr;
  }

  // A box bound as the front end binds one: range, type, value, then state.
  void Make(uint32_t type, std::unique_ptr<CEditRange> range, const void* value, UINTN size,
            bool commit_on_leave = false, CView* parent = nullptr) {
    gReportedType = type;
    box = CRef<CEditBox>::Adopt(new CEditBox(parent != nullptr ? parent : ContentRoot()));
    box->GetView()->SetPosition(100, 100);
    box->GetView()->SetWidth(300);
    box->GetView()->SetHeight(36);
    if (commit_on_leave) {
      const LAYOUT_ROW rows[] = {LayoutRow(kViewId, 355, 1), LayoutViewEnd(kViewId)};
      ASSERT_TRUE(BuildAttributeList(&attributes, rows));
      box->ApplyAttributes(attributes);
    }
    box->SetCallbackContext(kItem);
    box->SetCallback(Record);
    box->SetControlData(std::move(range));
    box->SetValueType(type);
    box->SetValue(value, size);
    box->SetFocusable(true);
    box->SetState(kWidgetNormal);
    box->RegisterFocusable();
    CApplication::GetInstance()->SetFocusView(box->GetView());
    front_end.SetFocusOnShow(box->GetView());
    Pass();
  }
  void MakeByte(uint8_t value, int64_t minimum, bool commit_on_leave = false) {
    Make(kValueUnsigned8, std::make_unique<CEditRange>(minimum, 200, 5, kIntegerDecimalUnsigned),
         &value, sizeof(value), commit_on_leave);
  }
  void Type(const std::u16string& text) {
    for (char16_t c : text) {
      Press(0, c);
      Pass();
    }
  }
  void Erase(int count) {
    for (int i = 0; i < count; ++i) {
      Press(0, kBackspace);
      Pass();
    }
  }
  std::u16string Edit() const { return box->GetEditText(); }
  std::u16string Shown() const { return box->GetShownText(); }
  std::vector<int64_t> Commits() const {
    std::vector<int64_t> numbers;
    for (const REPORT& report : reports) {
      if (report.code == kEventActivated) numbers.push_back(report.number);
    }
    return numbers;
  }
  CView* Focused() const {
    return CPointerDispatcher::GetInstance()->GetFocusManager()->GetFocusedView();
  }

  FrontEndRecorder front_end;
  std::vector<REPORT> reports;
  CRef<CEditBox> box;
  CRef<CWidget> other;
  ATTRIBUTE_NODE* attributes = nullptr;
};

TEST_F(EditBox, ANumberIsCheckedAgainstRangeStepAndLength) {
  MakeByte(100, 10);
  EXPECT_EQ(box->GetCapacity(), 3);
  Erase(3);
  Type(u"7");
  Press(0, kEnter);
  Pass();
  // One digit, while the minimum has two.
  ASSERT_EQ(front_end.boxes.size(), 1u);
  EXPECT_EQ(front_end.boxes[0].title_token, kStrErrorTitle);
  EXPECT_EQ(front_end.boxes[0].text_token, kStrInvalidInputRange);
  EXPECT_EQ(Edit(), u"100");

  Erase(3);
  Type(u"123");
  Press(0, kEnter);
  Pass();
  EXPECT_THAT(Commits(), ElementsAre(120));
  EXPECT_EQ(Shown(), u"120");

  Erase(3);
  Type(u"2014");  // the fourth digit is refused
  EXPECT_EQ(Edit(), u"201");
  Press(0, kEnter);
  Pass();
  EXPECT_EQ(front_end.boxes.size(), 2u);
  EXPECT_THAT(front_end.shown_trees, ElementsAre(kItem, kItem));
  EXPECT_EQ(Edit(), u"120");
  EXPECT_EQ(Focused(), box->GetView());
  EXPECT_EQ(Commits().size(), 1u);
  WriteScreenPng("edit_box_focused.png");
}

// A callback that answers a commit by setting a new value, as a form whose action refreshes its
// controls does; the text it was handed must outlive the edit buffer that SetValue replaces.
CEditBox* gAnsweringBox = nullptr;
std::u16string gHandedText;
void AnswerWithNewValue(uint64_t context, WIDGET_EVENT* event, int32_t* extra) {
  if (event->code != kEventActivated || gAnsweringBox == nullptr) return;
  const char16_t replacement[] = u"zzzzzzzz";
  gAnsweringBox->SetValue(replacement, sizeof(replacement));
  gHandedText = reinterpret_cast<const char16_t*>(extra);
}

TEST_F(EditBox, ACallbackThatSetsANewValueKeepsTheTextItWasHanded) {
  const char16_t text[] = u"abc";
  Make(kValueText, std::make_unique<CEditRange>(0, 8, 0, 0), text, sizeof(text));
  box->SetCallback(AnswerWithNewValue);
  gAnsweringBox = box.get();
  Type(u"de");
  Press(0, kEnter);
  Pass();
  gAnsweringBox = nullptr;
  EXPECT_EQ(gHandedText, u"abcde");
  EXPECT_EQ(Shown(), u"zzzzzzzz");
}

TEST_F(EditBox, PlusAndMinusStepWithinTheRange) {
  MakeByte(195, 0);
  Press(0, u'+');
  Pass();
  EXPECT_EQ(Shown(), u"200");
  Press(0, u'+');
  Pass();
  EXPECT_EQ(Shown(), u"200");

  MakeByte(0, 0);
  Press(0, u'-');
  Pass();
  EXPECT_EQ(Shown(), u"0");
  EXPECT_TRUE(Commits().empty());
}

TEST_F(EditBox, CommitOnLeaveReplacesTheTextAndCommitsOnFocusLoss) {
  MakeByte(100, 0, /*commit_on_leave=*/true);
  Type(u"5");
  EXPECT_EQ(Edit(), u"5");
  CApplication::GetInstance()->SetFocusView(other->GetView());
  Pass();
  EXPECT_THAT(Commits(), ElementsAre(5));
  EXPECT_TRUE(front_end.boxes.empty());
}

TEST_F(EditBox, ARefusalOnLeavingShowsExactlyOneBox) {
  MakeByte(100, 10, /*commit_on_leave=*/true);
  Type(u"5");
  // Showing the window again gives the box the focus back, which must not commit again.
  CApplication::GetInstance()->SetFocusView(other->GetView());
  Pass();
  EXPECT_EQ(front_end.boxes.size(), 1u);
  EXPECT_TRUE(Commits().empty());
  EXPECT_EQ(Edit(), u"100");
  EXPECT_THAT(front_end.shown_trees, ElementsAre(kItem));
}

// The typed number arrives in 8 bytes; the range of the full type is what keeps a byte from
// being written as the low bits of a larger number.
TEST_F(EditBox, ANumberBeyondItsTypeIsRefusedByTheRangeNotNarrowed) {
  const uint8_t value = 7;
  Make(kValueUnsigned8, std::make_unique<CEditRange>(0, 255, 1, kIntegerDecimalUnsigned), &value,
       sizeof(value));
  Erase(1);
  Type(u"300");
  Press(0, kEnter);
  Pass();
  EXPECT_TRUE(Commits().empty());
  ASSERT_EQ(front_end.boxes.size(), 1u);
  EXPECT_EQ(front_end.boxes[0].text_token, kStrInvalidInputRange);
  EXPECT_EQ(Edit(), u"7");
}

TEST_F(EditBox, HexadecimalTakesOnlyHexDigitsInUpperCase) {
  const uint16_t value = 0;
  Make(kValueUnsigned16, std::make_unique<CEditRange>(0, 0xFFFF, 1, kIntegerHex), &value,
       sizeof(value));
  Erase(1);
  Type(u"fGz1");
  EXPECT_EQ(Edit(), u"F1");
  Press(0, kEnter);
  Pass();
  EXPECT_THAT(Commits(), ElementsAre(0xF1));
}

TEST_F(EditBox, ANegativeMinimumNeitherShortensTheTextNorAsksForLength) {
  const int8_t value = 50;
  Make(kValueSigned8, std::make_unique<CEditRange>(-5, 100, 1, kIntegerDecimal), &value,
       sizeof(value));
  EXPECT_EQ(box->GetCapacity(), 3);
  EXPECT_EQ(box->GetLeastLength(), 0);
  Erase(2);
  Type(u"7");
  Press(0, kEnter);
  Pass();
  EXPECT_THAT(Commits(), ElementsAre(7));

  const int8_t low = 0;
  Make(kValueSigned8, std::make_unique<CEditRange>(-100, 5, 1, kIntegerDecimal), &low, sizeof(low));
  EXPECT_EQ(box->GetCapacity(), 4);
  Press(0, u'-');
  Pass();
  EXPECT_EQ(Shown(), u"-1");
}

TEST_F(EditBox, APasswordShowsMasksAndShiftTabIsNoCharacter) {
  const char16_t empty[] = u"";
  Make(kValueEntryText, std::make_unique<CEditRange>(0, 20, 0, 0), empty, sizeof(empty));
  Type(u"abc");
  Press(0, u'\t', /*toggle_state=*/0);
  Pass();
  EXPECT_EQ(Edit(), u"abc");
  EXPECT_EQ(box->GetLength(), 3);
  EXPECT_THAT(ShownTexts(), Contains(u"***"));
  EXPECT_THAT(ShownTexts(), Not(Contains(u"abc")));
  WriteScreenPng("edit_box_password.png");
}

TEST_F(EditBox, EnterInAPasswordMovesToTheNextField) {
  // The page passes Down from one field to the next, as a password dialog does.
  CRef<CPageContainer> page = CRef<CPageContainer>::Adopt(new CPageContainer(ContentRoot()));
  page->GetView()->SetWidth(kScreenWidth);
  page->GetView()->SetHeight(kScreenHeight);
  const char16_t empty[] = u"";
  Make(kValueEntryText, std::make_unique<CEditRange>(0, 20, 0, 0), empty, sizeof(empty),
       /*commit_on_leave=*/false, page->GetContainerView());
  CRef<CWidget> next = CRef<CWidget>::Adopt(new CWidget(page->GetContainerView()));
  next->GetView()->SetPosition(100, 200);
  next->GetView()->SetWidth(300);
  next->GetView()->SetHeight(36);
  next->SetFocusable(true);
  next->SetState(kWidgetNormal);
  next->RegisterFocusable();
  Type(u"abc");
  Press(0, kEnter);
  Pass();
  EXPECT_EQ(Focused(), next->GetView());
  // An ordinary password reports nothing on Enter: its dialog reads the text.
  EXPECT_TRUE(Commits().empty());
}

TEST_F(EditBox, AGrayedOutBoxTakesOnlyNavigationKeys) {
  MakeByte(100, 0);
  box->SetStateAndAppearance(kWidgetDisabled);
  Erase(1);
  Type(u"7");
  Press(0, u'+');
  Pass();
  EXPECT_EQ(Edit(), u"100");
  EXPECT_TRUE(reports.empty());
  WriteScreenPng("edit_box_disabled.png");
}

TEST_F(EditBox, ANewRangeOrAnEmptyValueLeavesNoBufferOfTheOldSizeBehind) {
  // The front end sets the range, the type and then the value; a wider range must not find the
  // buffers of the narrower one, and an empty value must not leave the text shown from them.
  for (const uint32_t type : {kValueText, kValueEntryText}) {
    const char16_t text[] = u"abc";
    Make(type, std::make_unique<CEditRange>(0, 4, 0, 0), text, sizeof(text));
    box->SetControlData(std::make_unique<CEditRange>(0, 40, 0, 0));
    box->SetValueType(type);
    Type(u"defgh");
    EXPECT_EQ(box->GetLength(), 0) << type;
    box->SetValue(nullptr, 0);
    FreeAttributeList(&attributes);
    const LAYOUT_ROW rows[] = {LayoutRow(kViewId, kAttrTextSize, 30), LayoutViewEnd(kViewId)};
    ASSERT_TRUE(BuildAttributeList(&attributes, rows));
    box->ApplyAttributes(attributes);
    Pass();
    EXPECT_EQ(box->GetLength(), 0) << type;
  }
  EXPECT_THAT(ShownTexts(), Contains(u"abc"));
  EXPECT_THAT(ShownTexts(), Not(Contains(u"***")));
  // A value of a type the box cannot show as text leaves it showing nothing.
  const char16_t text[] = u"abc";
  Make(kValueText, std::make_unique<CEditRange>(0, 8, 0, 0), text, sizeof(text));
  constexpr uint32_t kTypeWithoutText = 0;
  box->SetValueType(kTypeWithoutText);
  box->SetValue(u"xyz", sizeof(u"xyz"));
  FreeAttributeList(&attributes);
  const LAYOUT_ROW rows[] = {LayoutRow(kViewId, kAttrTextSize, 24), LayoutViewEnd(kViewId)};
  ASSERT_TRUE(BuildAttributeList(&attributes, rows));
  box->ApplyAttributes(attributes);
  Pass();
  EXPECT_EQ(TextElementOf(box->GetContainerView())->GetText(), nullptr);
}

TEST_F(EditBox, UnderThePointerTheFocusedBoxTakesTheHoverColoursInsideItsFocusedFrame) {
  constexpr uint32_t kHoverBackground = 0xFF102030;
  constexpr uint32_t kHoverText = 0xFFA0B0C0;
  constexpr uint32_t kHoverFrame = 0xFF405060;
  constexpr uint32_t kBothFrame = 0xFF1CECFE;
  constexpr uint32_t kBothFill = 0xFF203040;
  MakeByte(100, 0);
  const LAYOUT_ROW rows[] = {
      LayoutRow(kViewId, kAttrBackgroundHover, kHoverBackground),
      LayoutRow(kViewId, kAttrTextColorHover, kHoverText),
      // The hover-and-focused text and background keys are not this box's.
      LayoutRow(kViewId, kAttrBackgroundHoverFocused, 0xFFFF0000),
      LayoutRow(kViewId, kAttrTextColorHoverFocused, 0xFF00FF00),
      LayoutRow(kViewId, uint32_t{kAttrBorderColorFirst} + kRoleHover, kHoverFrame),
      LayoutRow(kViewId, uint32_t{kAttrBorderColorFirst} + kRoleHoverFocused, kBothFrame),
      LayoutRow(kViewId, uint32_t{kAttrFillColorFirst} + kRoleHoverFocused, kBothFill),
      LayoutViewEnd(kViewId)};
  ASSERT_TRUE(BuildAttributeList(&attributes, rows));
  box->ApplyAttributes(attributes);
  MovePointer(150, 110);
  Pass();
  ASSERT_TRUE(box->IsHovered() && box->IsFocused());
  EXPECT_EQ(box->GetView()->GetBackgroundColor(), kHoverBackground);
  EXPECT_EQ(box->GetContainerView()->GetForegroundColor(), kHoverText);
  EXPECT_EQ(box->GetBoxFrameColor(), kBothFrame);
  EXPECT_EQ(box->GetBoxFillColor(), kBothFill);
}

TEST_F(EditBox, AClickOpensTheInputPanelInTheModeOfTheValue) {
  MakeByte(100, 0);
  Click(150, 110);
  const char16_t text[] = u"abc";
  Make(kValueText, std::make_unique<CEditRange>(0, 8, 0, 0), text, sizeof(text));
  Click(150, 110);
  EXPECT_THAT(front_end.panel_modes, ElementsAre(1, 3));
}

}  // namespace
