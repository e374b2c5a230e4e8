// The option selector and its list as a person uses them: the list drops down below the selector
// with the current option marked and in sight, keys move the mark and choose, Esc, Left and Right
// leave without a choice, plus and minus step through the options, a grayed-out selector only
// navigates, the status markup of another driver's option turns it into a coloured status text,
// and live values stand still while a list is open.
#include <memory>
#include <string>
#include <vector>

#include "browser/engine/browser_action.h"
#include "browser/engine/key_code_data.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "gui/framework/application.h"
#include "gui/framework/attribute_list.h"
#include "gui/framework/ref_ptr.h"
#include "gui/framework/setup_value_text.h"
#include "gui/framework/text_element.h"
#include "gui/framework/view.h"
#include "gui/widgets/button.h"
#include "gui/widgets/list_box.h"
#include "gui/widgets/list_item_label.h"
#include "gui/widgets/option_list.h"
#include "gui/widgets/option_selector.h"
#include "gui/widgets/page_container.h"
#include "gui/widgets/text_control_keys.h"
#include "gui/widgets/timed_refresh.h"
#include "tests/gui/widgets/front_end_recorder.h"
#include "tests/gui/widgets/widget_fixture.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kPanel = 0xFF20304A;
constexpr uint32_t kStatusRed = 0xFFFF0037;

std::unique_ptr<COptionList> Options(const std::vector<std::u16string>& texts) {
  auto list = std::make_unique<COptionList>();
  for (const std::u16string& text : texts) list->options.push_back({kValueText, text});
  return list;
}

std::unique_ptr<COptionList> NumberedOptions(int count) {
  std::vector<std::u16string> texts;
  for (int i = 0; i < count; ++i) {
    std::string name = "Option " + std::to_string(i);
    texts.emplace_back(name.begin(), name.end());
  }
  return Options(texts);
}

int CountChildren(const CView* view) {
  int count = 0;
  for (const CView* child = view->GetFirstChild(); child != nullptr;
       child = child->GetNextSibling()) {
    ++count;
  }
  return count;
}

class Selector : public WidgetScenario {
 protected:
  void SetUp() override {
    WidgetScenario::SetUp();
    page = CRef<CPageContainer>::Adopt(new CPageContainer(ContentRoot()));
    page->GetView()->SetWidth(GuiStage::kScreenWidth);
    page->GetView()->SetHeight(GuiStage::kScreenHeight);
    page->GetView()->SetBackgroundColor(kPanel);
  }

  // A selector bound as the front end binds one: attributes, option list, then the value.
  CRef<COptionSelector> MakeSelector(std::unique_ptr<COptionList> options, int16_t current) {
    CRef<COptionSelector> selector =
        CRef<COptionSelector>::Adopt(new COptionSelector(page->GetView()));
    selector->GetView()->SetPosition(100, 80);
    selector->GetView()->SetWidth(400);
    selector->GetView()->SetHeight(30);
    selector->GetArrowButton()->GetView()->SetWidth(24);
    selector->GetArrowButton()->GetView()->SetHeight(24);
    Bind(selector.get(),
         {LayoutRow(kViewId, kAttrForegroundColor, kWhite), LayoutRow(kViewId, kAttrTextInset, 8),
          LayoutRow(kViewId, kAttrListColorFirst, kWhite)});
    selector->SetValueType(kValueOption);
    selector->SetControlDataKind(kControlDataOptionList);
    selector->SetControlData(std::move(options));
    selector->SetValue(&current, sizeof(current));
    Focus(selector.get());
    return selector;
  }

  CRef<CListBox> MakeList(std::unique_ptr<COptionList> options) {
    CRef<CListBox> list = CRef<CListBox>::Adopt(new CListBox(page->GetView()));
    list->GetView()->SetPosition(100, 80);
    list->GetView()->SetWidth(400);
    Bind(list.get(), {LayoutRow(kViewId, kAttrForegroundColor, kWhite)});
    list->SetValueType(kValueOption);
    list->SetControlDataKind(kControlDataOptionList);
    list->SetControlData(std::move(options));
    const int16_t first = 0;
    list->SetValue(&first, sizeof(first));
    Focus(list.get());
    return list;
  }

  void Focus(CWidget* widget) {
    widget->SetState(kWidgetNormal);
    widget->RegisterFocusable();
    CApplication::GetInstance()->SetFocusView(widget->GetView());
    Pass();
  }
  void Key(uint16_t scan_code, char16_t character = 0) {
    Press(scan_code, character);
    Pass();
  }
  void Enter() { Key(kScanNull, u'\r'); }

  // Whether the line's text lies wholly inside the list's scrolling viewport.
  static bool InSight(const CListBox* list, int32_t index) {
    const CView* text = list->GetLine(index)->GetTextView();
    const CView* viewport = list->GetLineView()->GetParent();
    return text->GetScreenY() >= viewport->GetScreenY() &&
           text->GetScreenY() + text->GetHeight() <= viewport->GetScreenY() + viewport->GetHeight();
  }

  std::vector<int32_t> ChosenIndexes() const {
    std::vector<int32_t> indexes;
    for (const REPORTED_EVENT& event : ReportedOf(kEventActivated)) {
      EXPECT_TRUE(event.has_extra);
      indexes.push_back(event.extra);
    }
    return indexes;
  }

  FrontEndRecorder front_end;
  CRef<CPageContainer> page;
};

TEST_F(Selector, EnterOpensTenRowsBelowAndDownEnterChoosesTheNext) {
  CRef<COptionSelector> selector = MakeSelector(NumberedOptions(14), 0);
  CListBox* list = selector->GetList();
  CView* list_view = list->GetView();
  EXPECT_FALSE(list_view->IsVisible());

  Enter();
  ASSERT_TRUE(selector->IsPopupOpen());
  EXPECT_TRUE(list_view->IsVisible());
  EXPECT_EQ(list_view->GetY(), 30 + 2);
  EXPECT_EQ(list->GetVisibleRows(), 10);
  const int32_t row = list->GetLine(0)->GetView()->GetHeight();
  ASSERT_GT(row, 0);
  EXPECT_EQ(list_view->GetHeight(), 10 * row + 8);
  EXPECT_TRUE(InSight(list, 9));
  EXPECT_FALSE(InSight(list, 10));
  EXPECT_TRUE(list->GetLine(0)->IsFocused());
  Picture("selector_open");

  Key(kScanDown);
  EXPECT_TRUE(list->GetLine(1)->IsFocused());
  EXPECT_FALSE(list->GetLine(0)->IsFocused());
  Enter();
  EXPECT_FALSE(selector->IsPopupOpen());
  EXPECT_FALSE(list_view->IsVisible());
  EXPECT_THAT(ChosenIndexes(), ElementsAre(1));
  EXPECT_THAT(front_end.chosen_indexes, ElementsAre(1));

  // A click opens it again, and a click on a line chooses that line.
  const CView* view = selector->GetView();
  Click(view->GetScreenX() + 100, view->GetScreenY() + 15);
  ASSERT_TRUE(selector->IsPopupOpen());
  const CView* line = list->GetLine(3)->GetView();
  Click(line->GetScreenX() + 50, line->GetScreenY() + line->GetHeight() / 2);
  EXPECT_FALSE(selector->IsPopupOpen());
  EXPECT_THAT(ChosenIndexes(), ElementsAre(1, 3));
}

TEST_F(Selector, EscLeftAndRightCloseWithoutAChoiceAndReopeningMarksTheCurrentOption) {
  for (const uint16_t leave : {kScanEscape, kScanLeft, kScanRight}) {
    SCOPED_TRACE(leave);
    Reported().clear();
    CRef<COptionSelector> selector = MakeSelector(NumberedOptions(14), 12);
    CListBox* list = selector->GetList();

    Enter();
    // The current option is marked, and scrolled into sight although it is past the tenth row.
    EXPECT_EQ(list->GetHighlightedIndex(), 12);
    EXPECT_TRUE(list->GetLine(12)->IsFocused());
    EXPECT_TRUE(InSight(list, 12));
    Key(kScanUp);
    Key(kScanUp);
    EXPECT_EQ(list->GetHighlightedIndex(), 10);
    Key(leave);
    EXPECT_FALSE(selector->IsPopupOpen());
    EXPECT_THAT(ChosenIndexes(), IsEmpty());

    Enter();
    EXPECT_EQ(list->GetHighlightedIndex(), 12);
    EXPECT_TRUE(list->GetLine(12)->IsFocused());
    EXPECT_FALSE(list->GetLine(10)->IsFocused());
    Wait(200);
    EXPECT_TRUE(InSight(list, 12));
    Enter();
    EXPECT_THAT(ChosenIndexes(), ElementsAre(12));
    page->GetView()->RemoveChild(selector->GetView());
  }
}

TEST_F(Selector, PlusAndMinusWrapAndAGrayedOutSelectorOnlyNavigates) {
  CRef<COptionSelector> selector = MakeSelector(NumberedOptions(14), 13);
  Key(kScanNull, u'+');
  EXPECT_THAT(ChosenIndexes(), ElementsAre(0));
  // The closed list is still out of the focus and the pointer's way.
  EXPECT_FALSE(selector->GetList()->GetView()->IsFocusable());

  Reported().clear();
  const int16_t first = 0;
  selector->SetValue(&first, sizeof(first));
  Key(kScanNull, u'-');
  EXPECT_THAT(ChosenIndexes(), ElementsAre(13));

  Reported().clear();
  selector->SetState(kWidgetDisabled);
  for (const char16_t key : {u'\r', u'+', u'-'}) Key(kScanNull, key);
  EXPECT_FALSE(selector->IsPopupOpen());
  EXPECT_THAT(ChosenIndexes(), IsEmpty());
  EXPECT_TRUE(selector->HandleKey(kActionDown));  // passed on as navigation
}

// Lines stand ten pixels in and reach the right edge of the line view; the highlight wears the
// colours the layout gives the focused role, and without them the line looks as the others.
TEST_F(Selector, ALineReachesTheRightEdgeAndTheHighlightIsTheLayouts) {
  constexpr uint32_t kLit = 0xFF1CECFE;
  CRef<CListBox> plain = MakeList(NumberedOptions(3));
  const CView* lines = plain->GetLineView();
  const CView* first = plain->GetLine(0)->GetView();
  EXPECT_EQ(first->GetX(), 10);
  EXPECT_EQ(first->GetX() + first->GetWidth(), lines->GetWidth());
  ASSERT_TRUE(plain->GetLine(0)->IsFocused());
  EXPECT_EQ(first->GetBackgroundColor(), plain->GetLine(1)->GetView()->GetBackgroundColor());

  CRef<CListBox> lit = CRef<CListBox>::Adopt(new CListBox(page->GetView()));
  lit->GetView()->SetPosition(100, 400);
  lit->GetView()->SetWidth(400);
  Bind(lit.get(), {LayoutRow(kViewId, kAttrForegroundColor, kWhite),
                   LayoutRow(kViewId, kAttrListColorFirst + 3, kLit)});
  lit->SetValueType(kValueOption);
  lit->SetControlDataKind(kControlDataOptionList);
  lit->SetControlData(NumberedOptions(3));
  Focus(lit.get());
  EXPECT_EQ(lit->GetLine(0)->GetView()->GetBackgroundColor(), kLit);
  EXPECT_NE(lit->GetLine(1)->GetView()->GetBackgroundColor(), kLit);
}

TEST_F(Selector, AStandAloneListStaysActiveAfterPlusAndMinus) {
  CRef<CListBox> list = MakeList(NumberedOptions(5));
  Key(kScanNull, u'+');
  Key(kScanNull, u'+');
  Key(kScanNull, u'-');
  EXPECT_THAT(ChosenIndexes(), ElementsAre(1, 2, 1));
  EXPECT_TRUE(list->GetView()->IsFocusable());
  EXPECT_EQ(list->GetHighlightedIndex(), 1);
  EXPECT_TRUE(list->GetLine(1)->IsFocused());

  // Esc shows the selected line highlighted again, and the keys go on from there.
  Key(kScanDown);
  Key(kScanDown);
  Key(kScanEscape);
  EXPECT_THAT(ReportedCodes(),
              ElementsAre(kEventActivated, kEventActivated, kEventActivated, kEventCancelled));
  EXPECT_EQ(list->GetHighlightedIndex(), 1);
  EXPECT_TRUE(list->GetLine(1)->IsFocused());
  EXPECT_FALSE(list->GetLine(3)->IsFocused());
}

TEST_F(Selector, PageDownInAListOfTwentyFiveMarksLineNineteenThenTheLast) {
  CRef<CListBox> list = MakeList(NumberedOptions(25));
  const int32_t row = list->GetLine(0)->GetView()->GetHeight();
  EXPECT_EQ(list->GetView()->GetHeight(), 10 * row + 8);

  Key(kScanPageDown);
  EXPECT_EQ(list->GetHighlightedIndex(), 19);
  Wait(200);
  EXPECT_TRUE(InSight(list.get(), 19));
  EXPECT_FALSE(InSight(list.get(), 9));
  Picture("list_page_down");

  Key(kScanPageDown);
  EXPECT_EQ(list->GetHighlightedIndex(), 24);
  Wait(200);
  EXPECT_TRUE(InSight(list.get(), 24));
  Key(kScanDown);
  EXPECT_EQ(list->GetHighlightedIndex(), 24);
  Key(kScanHome);
  EXPECT_EQ(list->GetHighlightedIndex(), 0);
  EXPECT_TRUE(list->GetLine(0)->IsFocused());
  EXPECT_FALSE(list->GetLine(24)->IsFocused());
}

TEST_F(Selector, AnIndexOutsideTheListKeepsTheTextAndAnotherTypeShowsTheFirstOption) {
  CRef<COptionSelector> selector = MakeSelector(NumberedOptions(3), 2);
  const auto shown = [&] { return std::u16string(selector->GetDisplayText()->GetShownText()); };
  EXPECT_EQ(shown(), u"Option 2");
  for (const int16_t outside : {int16_t{3}, int16_t{-1}, int16_t{0x7FFF}}) {
    selector->SetValue(&outside, sizeof(outside));
    EXPECT_EQ(shown(), u"Option 2") << outside;
  }
  // A value too short for an index is no index either.
  const uint8_t short_value = 1;
  selector->SetValue(&short_value, sizeof(short_value));
  EXPECT_EQ(shown(), u"Option 0");

  const uint16_t number = 1;
  selector->SetValueType(kValueUnsigned16);
  selector->SetValue(&number, sizeof(number));
  EXPECT_EQ(shown(), u"Option 0");
}

TEST_F(Selector, ARefillMakesOrRemovesLinesAndKeepsTheIndexesInside) {
  CRef<CListBox> list = MakeList(NumberedOptions(3));
  Key(kScanEnd);
  EXPECT_EQ(list->GetHighlightedIndex(), 2);
  list->SetControlData(NumberedOptions(12));
  EXPECT_EQ(list->GetLineCount(), 12);
  list->SetControlData(NumberedOptions(2));
  EXPECT_EQ(list->GetLineCount(), 2);
  EXPECT_EQ(CountChildren(list->GetLineView()), 2);
  EXPECT_LE(list->GetHighlightedIndex(), 1);
  EXPECT_LE(list->GetSelectedIndex(), 1);
  const int16_t beyond = 40;
  list->SetValue(&beyond, sizeof(beyond));
  EXPECT_EQ(list->GetSelectedIndex(), 1);
  list->SetControlData(NumberedOptions(0));
  for (const uint16_t scan : {kScanUp, kScanHome, kScanEnd, kScanPageDown}) Key(scan);
  Enter();
  Key(kScanNull, u'+');
  EXPECT_THAT(ChosenIndexes(), IsEmpty());
}

TEST_F(Selector, InsideTheListPopupAChosenLineEndsTheModalLoopInsteadOfReporting) {
  CRef<CListBox> list = MakeList(NumberedOptions(6));
  front_end.SetModalDialogOpen(true);
  for (int i = 0; i < 3; ++i) Key(kScanDown);
  Enter();
  EXPECT_THAT(front_end.chosen_indexes, ElementsAre(3));
  EXPECT_EQ(front_end.modal_ends, 1);
  EXPECT_THAT(ChosenIndexes(), IsEmpty());
}

TEST_F(Selector, NearTheWindowsBottomTheListDropsUpUnlessForbidden) {
  for (const bool allowed : {true, false}) {
    SCOPED_TRACE(allowed);
    CRef<COptionSelector> selector = MakeSelector(NumberedOptions(6), 0);
    CView* view = selector->GetView();
    view->SetY(GuiStage::kScreenHeight - 60);
    if (!allowed) Bind(selector.get(), {LayoutRow(kViewId, kAttrDropUp, uint8_t{0})});
    Enter();
    CView* list_view = selector->GetList()->GetView();
    if (allowed) {
      // The selector's own place in its parent counts in, as the front end's windows expect.
      EXPECT_EQ(list_view->GetY(), view->GetY() - list_view->GetHeight() - 6);
    } else {
      EXPECT_EQ(list_view->GetY(), view->GetHeight() + 2);
    }
    Key(kScanEscape);
    page->GetView()->RemoveChild(view);
  }
}

struct MARKUP_CASE {
  std::u16string third;
  bool status;
  int32_t lines;
};

TEST_F(Selector, AStatusMarkupShowsItsPayloadInItsColourWithoutArrowOrFrame) {
  const MARKUP_CASE cases[] = {
      {u"[:R 03 R    ]Off", true, 2},
      {u"[:N 03 R    ]Off", false, 2},
      // Shorter than the markup's frame: an ordinary third option.
      {u"[:R 03 R", false, 3},
  };
  for (const MARKUP_CASE& test : cases) {
    SCOPED_TRACE(std::string(test.third.begin(), test.third.end()));
    CRef<COptionSelector> selector = MakeSelector(Options({u"On", u"Auto", test.third}), 0);
    EXPECT_EQ(selector->IsStatusLook(), test.status);
    EXPECT_EQ(selector->GetList()->GetLineCount(), test.lines);
    EXPECT_EQ(selector->GetArrowButton()->GetView()->IsVisible(), !test.status);
    EXPECT_EQ(selector->GetView()->GetDrawFrame(), !test.status);
    EXPECT_EQ(selector->GetDisplayText()->GetShownText(), test.status ? u"Off" : u"On");
    if (test.status) {
      EXPECT_EQ(selector->GetDisplayText()->GetColor(), kStatusRed);
      Picture("selector_status");
      // The red text is on the screen, and no frame is drawn around it.
      const CView* view = selector->GetView();
      int red = 0;
      for (int32_t y = view->GetScreenY(); y < view->GetScreenY() + view->GetHeight(); ++y) {
        for (int32_t x = view->GetScreenX(); x < view->GetScreenX() + view->GetWidth(); ++x) {
          const uint32_t pixel = Pixel(x, y);
          if ((pixel >> 16 & 0xFF) > 0xC0 && (pixel >> 8 & 0xFF) < 0x40) ++red;
        }
      }
      EXPECT_GT(red, 20);
      EXPECT_NE(Pixel(view->GetScreenX(), view->GetScreenY() + 15), kWhite);
    }
    page->GetView()->RemoveChild(selector->GetView());
  }
}

// The colour an option's text asks for goes with that option: the next plain one shows in the
// layout's colours again.
TEST_F(Selector, AColouredOptionShowsItsColoursAndAPlainOneTheLayouts) {
  CRef<COptionSelector> selector =
      MakeSelector(Options({u"[:C 05 FF00FF00 FF202020 Hello", u"World"}), 0);
  const CTextElement* text = selector->GetDisplayText();
  EXPECT_EQ(text->GetShownText(), u"Hello");
  EXPECT_EQ(text->GetColor(), 0xFF00FF00u);
  EXPECT_EQ(selector->GetBoxFillColor(), 0xFF202020u);

  const int16_t plain = 1;
  selector->SetValue(&plain, sizeof(plain));
  EXPECT_EQ(text->GetShownText(), u"World");
  EXPECT_EQ(text->GetColor(), kWhite);
  EXPECT_EQ(selector->GetBoxFillColor(), 0x33FFFFFFu);  // the default focused fill
}

TEST_F(Selector, LiveValuesStandStillWhileAListIsOpen) {
  CRef<COptionSelector> selector = MakeSelector(NumberedOptions(4), 0);
  Enter();
  EXPECT_FALSE(gTimedRefreshEnabled);
  Key(kScanEscape);
  EXPECT_TRUE(gTimedRefreshEnabled);

  Enter();
  EXPECT_FALSE(gTimedRefreshEnabled);
  Enter();
  EXPECT_TRUE(gTimedRefreshEnabled);

  // A page rebuilt under an open list does not leave them paused.
  Enter();
  EXPECT_FALSE(gTimedRefreshEnabled);
  page->GetView()->RemoveChild(selector->GetView());
  selector = CRef<COptionSelector>();
  EXPECT_TRUE(gTimedRefreshEnabled);
}

}  // namespace
