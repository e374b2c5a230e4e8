// The controls as a person and the front end use them: labels show values by the value-text
// rules and size to them, buttons, switches and text lines act on Enter or a click and report
// to their item, and a control grayed out under the focus takes navigation keys only.
#include <string>
#include <vector>

#include "browser/engine/key_code_data.h"
#include "browser/lib/firmware_services.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "gui/framework/application.h"
#include "gui/framework/ref_ptr.h"
#include "gui/framework/setup_value_text.h"
#include "gui/framework/text_element.h"
#include "gui/framework/view.h"
#include "gui/framework/widget_attribute_keys.h"
#include "gui/widgets/button.h"
#include "gui/widgets/check_box.h"
#include "gui/widgets/icon_button.h"
#include "gui/widgets/label.h"
#include "gui/widgets/list_item_label.h"
#include "gui/widgets/page_container.h"
#include "gui/widgets/text_control_keys.h"
#include "tests/gui/widgets/widget_fixture.h"
#include "uefi/image_provider.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr char16_t kEnter = u'\r';
constexpr char16_t kSpace = u' ';
// Colours are ARGB with the alpha in the top byte, so 0xFF at the front makes this white and the
// panel behind the controls opaque.
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kPanel = 0xFF20304A;

// The board's image provider as far as the tests need it: it has no pictures and remembers
// which ones were asked for.
std::vector<uint16_t> gAskedImages;
EFI_STATUS EFIAPI GetNoImage(IMAGE_PROVIDER_PROTOCOL*, const EFI_GUID*, uint16_t id, const void**,
                             UINTN*) {
  gAskedImages.push_back(id);
  return EFI_NOT_FOUND;
}
// Both provider calls append to the same list, so a test sees one sequence of image ids in the
// order asked for, whichever of the two calls was used.
EFI_STATUS EFIAPI GetNoSeriesImage(IMAGE_PROVIDER_PROTOCOL*, const EFI_GUID*, uint16_t id, uint32_t,
                                   int32_t, const void**, UINTN*) {
  gAskedImages.push_back(id);
  return EFI_NOT_FOUND;
}
IMAGE_PROVIDER_PROTOCOL gImageProvider = {GetNoImage, GetNoSeriesImage};

// A test makes its controls on the shared page, binds attributes, sets a value and then drives
// them with keys and the pointer. Focus and PressEnter end with a Pass, so what they cause has
// been worked through before the next expectation.
class Controls : public WidgetScenario {
 protected:
  // A top page on the screen, as a window is, holding the controls of a test.
  void SetUp() override {
    WidgetScenario::SetUp();
    page = CRef<CPageContainer>::Adopt(new CPageContainer(ContentRoot()));
    page->GetView()->SetWidth(GuiStage::kScreenWidth);
    page->GetView()->SetHeight(GuiStage::kScreenHeight);
    page->GetView()->SetBackgroundColor(kPanel);
  }
  // Sets the state to normal before taking the focus, so it would undo an earlier disabling. A
  // test that wants a disabled control under the focus has to disable it after this call.
  void Focus(CWidget* widget) {
    widget->SetState(kWidgetNormal);
    widget->RegisterFocusable();
    CApplication::GetInstance()->SetFocusView(widget->GetView());
    Pass();
  }
  // Enter travels as a character with a null scan code, unlike Down, which is sent as a scan code.
  void PressEnter() {
    Press(kScanNull, kEnter);
    Pass();
  }
  // Positions are relative to the page, and the clicks in these tests use the same numbers: a
  // control made at x 100 with width 200 is hit from 100 up to 300. The widget comes back without
  // value, attributes or state, which each test sets as it needs.
  template <typename T>
  CRef<T> Make(int32_t x, int32_t y, int32_t width, int32_t height) {
    CRef<T> widget = CRef<T>::Adopt(new T(page->GetView()));
    widget->GetView()->SetPosition(x, y);
    widget->GetView()->SetWidth(width);
    widget->GetView()->SetHeight(height);
    return widget;
  }

  CRef<CPageContainer> page;
};

// Labels.

struct LABEL_CASE {
  uint32_t type;
  std::vector<uint8_t> value;
  std::u16string shown;
};

TEST_F(Controls, LabelsShowValuesByTheValueTextRules) {
  // The year is stored low byte first: 0xE1, 0x07 is 0x07E1, which is 2017. Month and day follow
  // as single bytes.
  const uint8_t kDate[] = {0xE1, 0x07, 3, 9};     // 9 March 2017
  // The hour, minute and second sit at offsets 4 to 6, behind four bytes that stay zero here and
  // do not show up in the text.
  const uint8_t kTime[] = {0, 0, 0, 0, 7, 5, 0};  // 7:05:00
  // The boolean case holds 2 on purpose: a value other than 0 and 1 is expected to show as 1, not
  // as its raw number.
  const LABEL_CASE cases[] = {
      {kValueUnsigned8, {255}, u"255"},
      {kValueDate, {std::begin(kDate), std::end(kDate)}, u"03/09/2017"},
      {kValueTime, {std::begin(kTime), std::end(kTime)}, u"07:05:00"},
      {kValueBoolean, {2}, u"1"},
  };
  // Rows start 40 apart and are 30 high, so the four labels stand at 40, 80, 120 and 160 without
  // overlapping in the picture.
  int32_t y = 40;
  for (const LABEL_CASE& test : cases) {
    CRef<CLabel> label = Make<CLabel>(40, y, 300, 30);
    Bind(label.get(), {LayoutRow(kViewId, kAttrForegroundColor, kWhite)});
    label->SetValueType(test.type);
    label->SetValue(test.value.data(), test.value.size());
    label->SetState(kWidgetNormal);
    EXPECT_EQ(label->GetTextElement()->GetShownText(), test.shown) << test.type;
    y += 40;
  }
  Picture("label_values");
}

TEST_F(Controls, AFitHeightLabelFollowsItsTextAndKeepsItsMinimum) {
  CRef<CLabel> label = Make<CLabel>(40, 40, 300, 50);
  label->SetValueType(kValueText);
  label->SetValue(u"", sizeof(char16_t));
  EXPECT_EQ(label->GetView()->GetHeight(), 0);

  // The size is in bytes and includes the terminator: 14 characters and the closing zero make 30
  // bytes.
  label->SetValue(u"Boot Option #1", sizeof(u"Boot Option #1"));
  // The height of a line is measured from the text view instead of being written as a number, so
  // the test holds for whatever font is in use.
  const int32_t one_line = label->GetTextView()->GetHeight();
  EXPECT_GT(one_line, 0);
  EXPECT_EQ(label->GetView()->GetHeight(), one_line);

  // A minimum taller than one line holds; a wrapped text grows past it.
  CRef<CLabel> tall = Make<CLabel>(40, 120, 120, 10);
  Bind(tall.get(),
       {LayoutRow(kViewId, kAttrMinimumHeight, 40), LayoutRow(kViewId, kAttrFitHeight, 1)});
  tall->SetValueType(kValueText);
  tall->SetValue(u"On", sizeof(u"On"));
  EXPECT_EQ(tall->GetView()->GetHeight(), 40);
  // These 35 characters get 120 pixels, less than 4 for each, which forces the text to wrap. The
  // expectations below then need more than one line and a height above the minimum of 40.
  const char16_t kLong[] = u"Secure Boot Mode Custom Keys Loaded";
  tall->SetValue(kLong, sizeof(kLong));
  EXPECT_GT(tall->GetTextElement()->CountLines(), 1u);
  EXPECT_EQ(tall->GetView()->GetHeight(), tall->GetTextView()->GetHeight());
  EXPECT_GT(tall->GetView()->GetHeight(), 40);
}

TEST_F(Controls, ALabelReportsAClickOnlyWhenNormal) {
  CRef<CLabel> label = Make<CLabel>(40, 40, 300, 30);
  Bind(label.get(), {});
  label->SetValueType(kValueText);
  label->SetValue(u"Help", sizeof(u"Help"));
  label->SetState(kWidgetNormal);
  // Setting the text may have changed the label's height, as the test above shows. With 30 set
  // again the label covers y 40 to 70, so the click at (60, 50) lands inside it whatever the font.
  label->GetView()->SetHeight(30);
  Click(60, 50);
  EXPECT_THAT(ReportedCodes(), ElementsAre(kEventLabelClicked));
  label->SetState(kWidgetDisabled);
  Click(60, 50);
  // The reports are not cleared in between, so a count still at 1 means that the click on the
  // disabled label added nothing.
  EXPECT_EQ(Reported().size(), 1u);
}

// Buttons.

class Buttons : public Controls {
 protected:
  // The rows are taken by value so the shared look can be appended to the caller's own attributes.
  // The button covers x 100 to 260 and y 100 to 140, which is why the tests click at (150, 120).
  // Its state is left to the caller, through SetState or Focus.
  CRef<CButton> MakeButton(std::vector<LAYOUT_ROW> rows) {
    CRef<CButton> button = Make<CButton>(100, 100, 160, 40);
    rows.push_back(LayoutRow(kViewId, kAttrBackgroundColor, 0xFF303848));
    rows.push_back(LayoutRow(kViewId, kAttrForegroundColor, kWhite));
    rows.push_back(LayoutRow(kViewId, kAttrBackgroundFocused, 0xFF1C6C8E));
    rows.push_back(LayoutRow(kViewId, kAttrDrawFrame, 1));
    rows.push_back(LayoutRow(kViewId, kAttrDrawFill, 1));
    Bind(button.get(), rows);
    button->SetValueType(kValueText);
    button->SetValue(u"Ok", sizeof(u"Ok"));
    return button;
  }
};

TEST_F(Buttons, EnterAndAClickReportOnceAndSpaceNothing) {
  CRef<CButton> button = MakeButton({});
  Focus(button.get());
  // Drops whatever taking the focus may have reported, so the list below holds the effect of the
  // key alone.
  Reported().clear();
  PressEnter();
  EXPECT_THAT(ReportedCodes(), ElementsAre(kEventActivated));
  Press(kScanNull, kSpace);
  Pass();
  EXPECT_EQ(Reported().size(), 1u);
  Reported().clear();
  Click(150, 120);
  EXPECT_THAT(ReportedCodes(), ElementsAre(kEventActivated));
  // A button's activation carries no extra value, whereas a check box sends the value it asks for.
  EXPECT_FALSE(Reported()[0].has_extra);
}

// The list sets the same text twice, then a longer and a shorter one, because a layout left over
// from the previous label would show up as a wrapped line or an empty text view.
TEST_F(Buttons, ANewLabelIsLaidOutInTheButtonsWidthEveryTime) {
  CRef<CButton> button = MakeButton(
      {LayoutRow(kViewId, kAttrAlignment, 1), LayoutRow(kViewId, kAttrVerticalAlignment, 1)});
  int32_t line_height = 0;
  for (const char16_t* label : {u"Ok", u"Ok", u"Cancel", u"Retry"}) {
    SCOPED_TRACE(std::char_traits<char16_t>::length(label));
    // The length leaves out the terminator, so one is added before converting to bytes: "Cancel"
    // gives (6 + 1) * 2 = 14.
    button->SetValue(label, (std::char_traits<char16_t>::length(label) + 1) * sizeof(char16_t));
    const CView* text = button->GetTextElement()->GetView();
    EXPECT_GT(text->GetWidth(), 0);
    EXPECT_GT(text->GetHeight(), 0);
    // A longer label than the last one stays on one line.
    if (line_height == 0) line_height = text->GetHeight();
    EXPECT_EQ(text->GetHeight(), line_height);
  }
}

TEST_F(Buttons, WithHoverReportsALeaveBeforeTheActivation) {
  CRef<CButton> button = MakeButton({LayoutRow(kViewId, kAttrReportHover, 1)});
  button->SetState(kWidgetNormal);
  MovePointer(150, 120);
  Pass();
  EXPECT_THAT(ReportedCodes(), ElementsAre(kEventPointerEntered));
  Reported().clear();
  // The pointer already rests on the button, so the click brings no second entry report. The leave
  // has to come first in the list, with 1 as its extra value. The assertion on the list also
  // guards the index used after it.
  Click(150, 120);
  ASSERT_THAT(ReportedCodes(), ElementsAre(kEventPointerLeft, kEventActivated));
  EXPECT_EQ(Reported()[0].extra, 1);
}

TEST_F(Buttons, ThePointerBecomesTheHandOverAButtonThatActs) {
  // A null handle asks the boot services to create a new one. It is kept because uninstalling at
  // the end needs the same handle, GUID and interface pointer.
  EFI_HANDLE handle = nullptr;
  ASSERT_EQ(gBootServices->install_protocol_interface(&handle, &kImageProviderProtocolGuid,
                                                      EFI_NATIVE_INTERFACE, &gImageProvider),
            EFI_SUCCESS);
  // The list is a global that outlives a single test, so it is emptied before the pointer starts
  // to move.
  gAskedImages.clear();
  CRef<CButton> button = MakeButton({});
  button->SetState(kWidgetNormal);
  MovePointer(150, 120);
  Pass();
  EXPECT_THAT(gAskedImages, ElementsAre(kHandCursorImage));
  MovePointer(500, 500);
  Pass();
  EXPECT_THAT(gAskedImages, ElementsAre(kHandCursorImage, kArrowCursorImage));
  // Without a context the button does not act, and the pointer stays as it is.
  button->SetCallbackContext(kInvalidContext);
  MovePointer(150, 120);
  Pass();
  // The list still holds the hand and the arrow from before, so a size of 2 means that no further
  // cursor picture was asked for.
  EXPECT_EQ(gAskedImages.size(), 2u);
  EXPECT_EQ(gBootServices->uninstall_protocol_interface(handle, &kImageProviderProtocolGuid,
                                                        &gImageProvider),
            EFI_SUCCESS);
}

TEST_F(Buttons, AButtonGrayedOutUnderTheFocusOnlyNavigates) {
  CRef<CButton> first = MakeButton({});
  CRef<CButton> second = Make<CButton>(100, 160, 160, 40);
  // Focusing the second button first registers it as a place the focus can go to, and the next
  // call moves the focus on to the first. The second lies 60 below the first, so Down has a target
  // in that direction.
  Focus(second.get());
  Focus(first.get());
  first->SetStateAndAppearance(kWidgetDisabled);
  Reported().clear();
  PressEnter();
  EXPECT_THAT(Reported(), IsEmpty());
  Press(kScanDown);
  Pass();
  EXPECT_TRUE(second->IsFocused());
}

TEST_F(Buttons, PicturesOfTheLooks) {
  CRef<CButton> normal = MakeButton({});
  normal->SetState(kWidgetNormal);
  CRef<CButton> focused = Make<CButton>(300, 100, 160, 40);
  Bind(focused.get(),
       {LayoutRow(kViewId, kAttrBackgroundColor, 0xFF303848),
        LayoutRow(kViewId, kAttrForegroundColor, kWhite),
        LayoutRow(kViewId, kAttrBackgroundFocused, 0xFF1C6C8E),
        LayoutRow(kViewId, kAttrTextColorDisabled, 0xFF9FA0A0),
        LayoutRow(kViewId, kAttrDrawFrame, 1), LayoutRow(kViewId, kAttrDrawFill, 1)});
  focused->SetValueType(kValueText);
  focused->SetValue(u"Cancel", sizeof(u"Cancel"));
  Focus(focused.get());
  CRef<CButton> disabled = Make<CButton>(500, 100, 160, 40);
  Bind(disabled.get(),
       {LayoutRow(kViewId, kAttrForegroundColor, kWhite),
        LayoutRow(kViewId, kAttrTextColorDisabled, 0xFF9FA0A0),
        LayoutRow(kViewId, kAttrDrawFrame, 1), LayoutRow(kViewId, kAttrDrawFill, 1)});
  disabled->SetValueType(kValueText);
  disabled->SetValue(u"Yes", sizeof(u"Yes"));
  disabled->SetStateAndAppearance(kWidgetDisabled);
  Picture("button_looks");
  // The focused button is outlined in the accent.
  EXPECT_EQ(focused->GetBoxFrameColor(), 0xFF1CECFEu);
  EXPECT_EQ(focused->GetView()->GetBackgroundColor(), 0xFF1C6C8Eu);
  EXPECT_EQ(focused->GetTextElement()->GetShownText(), u"Cancel");
  // Compares what drawing step by step left on the screen with a complete repaint, which would
  // reveal stale pixels around the changed looks.
  EXPECT_TRUE(ScreenEqualsFullRepaint());
}

// The switch.

TEST_F(Controls, ACheckBoxAsksForTheOtherHalfAndWaitsForTheValue) {
  // The box spans x 100 to 300, so its halves meet at 200. With the value on, the left half is its
  // own and the right half asks for off.
  CRef<CCheckBox> box = Make<CCheckBox>(100, 300, 200, 40);
  box->GetView()->SetBackgroundColor(0xFF404858);
  Bind(box.get(), {LayoutRow(kViewId, kAttrLabelStyle, kCheckBoxOnOff),
                   LayoutRow(kViewId, kAttrFocusable, 1)});
  const uint8_t on = 1;
  box->SetValueType(kValueBoolean);
  box->SetValue(&on, sizeof(on));
  Focus(box.get());
  EXPECT_EQ(box->GetLabel(0)->GetShownText(), u"On");
  EXPECT_EQ(box->GetLabel(1)->GetShownText(), u"Off");
  Reported().clear();
  Click(150, 320);  // x 50 in the box: its own half
  EXPECT_THAT(ReportedOf(kEventActivated), IsEmpty());
  Click(250, 320);  // x 150: the other half
  ASSERT_EQ(ReportedOf(kEventActivated).size(), 1u);
  // The extra value is the one asked for, 0 for off, not the one the box still holds.
  EXPECT_EQ(ReportedOf(kEventActivated)[0].extra, 0);
  EXPECT_TRUE(box->IsOn());  // until the front end answers
  PressEnter();
  EXPECT_EQ(ReportedOf(kEventActivated).size(), 2u);
  const uint8_t off = 0;
  // Here the test plays the front end and answers the request. Only this call turns the box off;
  // the click and Enter before it merely asked.
  box->SetValue(&off, sizeof(off));
  EXPECT_FALSE(box->IsOn());
  Picture("check_box");
  // Grayed out under the focus, Enter changes nothing.
  box->SetState(kWidgetDisabled);
  PressEnter();
  // The value is off by now, so the left half is the other half and an enabled box would report
  // this click. The count staying at 2 is therefore due to the disabled state.
  Click(150, 320);
  EXPECT_EQ(ReportedOf(kEventActivated).size(), 2u);
}

// A callback that rebuilds the window: it takes the reporting control off the page, which drops
// the page's hold on it, as the front end does when an action changes the form.
CView* gRebuiltView = nullptr;
int gRebuilds = 0;
// Other events, such as those from focus or pointer, are ignored. The counter goes up before the
// view is checked, so a second activation would still be counted even though there is nothing left
// to remove.
void RebuildWindow(uint64_t, WIDGET_EVENT* event, int32_t*) {
  if (event->code != kEventActivated) return;
  ++gRebuilds;
  if (gRebuiltView != nullptr && gRebuiltView->GetParent() != nullptr) {
    gRebuiltView->GetParent()->RemoveChild(gRebuiltView);
  }
  // The view may be gone once its parent let go of it, so the pointer is cleared and a later
  // activation cannot reach it.
  gRebuiltView = nullptr;
}

// The control loses its last holder in the middle of its own report. Each case takes a different
// way into that report, by key or by click, for a button and for a check box.
TEST_F(Controls, AControlWhoseCallbackRemovesItFinishesItsReportSafely) {
  struct CASE {
    const char* name;
    bool check_box;
    bool by_click;
  };
  const CASE cases[] = {{"button, Enter", false, false},
                        {"button, click", false, true},
                        {"check box, Enter", true, false},
                        {"check box, click", true, true}};
  for (const CASE& test : cases) {
    SCOPED_TRACE(test.name);
    gRebuilds = 0;
    // A plain pointer, because a reference kept here would hold the control alive through the
    // callback and the case would prove nothing. It must not be used after the click or Enter
    // below.
    CWidget* widget = nullptr;
    if (test.check_box) {
      CRef<CCheckBox> box = Make<CCheckBox>(100, 100, 200, 40);
      const uint8_t on = 1;
      box->SetValueType(kValueBoolean);
      box->SetValue(&on, sizeof(on));
      widget = box.get();
    } else {
      CRef<CButton> button = Make<CButton>(100, 100, 200, 40);
      button->SetValueType(kValueText);
      button->SetValue(u"Load", sizeof(u"Load"));
      widget = button.get();
    }
    // Only the page holds the control now.
    Bind(widget, {LayoutRow(kViewId, kAttrFocusable, 1)});
    widget->SetCallback(&RebuildWindow);
    Focus(widget);
    gRebuiltView = widget->GetView();
    const CView* page_view = page->GetView();
    ASSERT_EQ(gRebuiltView->GetParent(), page_view);
    const CView* removed = gRebuiltView;  // compared, never used once removed
    if (test.by_click) {
      // x 250 is in the right half of the check box, which is on and so asks for off, and it also
      // lies inside the button, which has the same bounds.
      Click(250, 120);  // the check box's other half
    } else {
      PressEnter();
    }
    EXPECT_EQ(gRebuilds, 1);
    EXPECT_EQ(gRebuiltView, nullptr);
    // The control is gone from the page, and the loop goes on.
    for (const CView* child = page_view->GetFirstChild(); child != nullptr;
         child = child->GetNextSibling()) {
      EXPECT_NE(child, removed);
    }
    // Enter and a click at the old place are sent again after the removal. A count still at 1
    // shows that neither the focus nor the pointer leads to the removed control any more.
    PressEnter();
    Click(250, 120);
    EXPECT_EQ(gRebuilds, 1);
  }
}

TEST_F(Controls, ACheckBoxWithoutAttributesTakesTheTextsOfItsValue) {
  CRef<CCheckBox> plain = Make<CCheckBox>(100, 300, 200, 40);
  const uint8_t on = 1;
  plain->SetValueType(kValueBoolean);
  plain->SetValue(&on, sizeof(on));
  // The capitals tell the two sources apart: these texts come with the boolean value, while the
  // on/off label style in the earlier test gives "On" and "Off".
  EXPECT_EQ(plain->GetLabel(0)->GetShownText(), u"ON");
  EXPECT_EQ(plain->GetLabel(1)->GetShownText(), u"OFF");
  CRef<CCheckBox> fan = Make<CCheckBox>(100, 360, 200, 40);
  Bind(fan.get(), {LayoutRow(kViewId, kAttrLabelStyle, 2)});
  fan->SetValue(&on, sizeof(on));
  EXPECT_EQ(fan->GetLabel(0)->GetShownText(), u"PWM");
  // PWM sits on the left quarter, DC on the right one.
  const CView* left = fan->GetLabel(0)->GetView();
  const CView* right = fan->GetLabel(1)->GetView();
  // Adding half the width to x gives a label's centre, counted from the box's own left edge. The
  // box is 200 wide, so its halves run from 0 to 100 and 100 to 200, with centres at 50 and 150.
  EXPECT_EQ(left->GetX() + left->GetWidth() / 2, 50);
  EXPECT_EQ(right->GetX() + right->GetWidth() / 2, 150);
}

// Lines and icon buttons.

TEST_F(Controls, AStandaloneLineAndAnIconButtonReportEnter) {
  // Built directly instead of through Make, since the constructor also takes the width and the
  // kind of line.
  CRef<CListItemLabel> line = CRef<CListItemLabel>::Adopt(
      new CListItemLabel(page->GetView(), 300, CListItemLabel::Kind::kStandalone));
  line->GetView()->SetPosition(40, 40);
  Bind(line.get(), {});
  line->SetValueType(kValueText);
  line->SetValue(u"Load Defaults", sizeof(u"Load Defaults"));
  Focus(line.get());
  Reported().clear();
  PressEnter();
  EXPECT_THAT(ReportedCodes(), ElementsAre(kEventActivated));
  // Without a context nothing is reported, yet Enter is taken.
  line->SetCallbackContext(kInvalidContext);
  PressEnter();
  EXPECT_EQ(Reported().size(), 1u);

  CRef<CIconButton> icon = Make<CIconButton>(40, 100, 48, 48);
  Bind(icon.get(), {LayoutRow(kViewId, kAttrFocusable, 1)});
  // Moves the focus off the line above, so the next Enter goes to the icon button.
  Focus(icon.get());
  Reported().clear();
  PressEnter();
  EXPECT_THAT(ReportedCodes(), ElementsAre(kEventActivated));
  icon->SetState(kWidgetDisabled);
  PressEnter();
  // The icon button covers x 40 to 88 and y 100 to 148, so this click hits it and only the
  // disabled state keeps the count at 1.
  Click(60, 120);
  EXPECT_EQ(Reported().size(), 1u);
}

}  // namespace
