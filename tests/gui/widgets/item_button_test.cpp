// The item button as a person uses it in a list of entries: Delete or a click on its right end
// removes the entry, F4 or the middle button opens it, and Enter does nothing.
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "gui/framework/application.h"
#include "gui/framework/ref_ptr.h"
#include "gui/framework/setup_value_text.h"
#include "gui/framework/view.h"
#include "gui/framework/widget_attribute_keys.h"
#include "gui/widgets/item_button.h"
#include "tests/gui/widgets/widget_fixture.h"

namespace {

// The tests drive an item button through simulated keys and pointer clicks, then check the events
// it reported, the visibility of its icon view or the pixels it drew. The fixture builds one
// focused button for each test, and the last two tests add a second row of their own below it.
// Input is followed by a pass before its effect is checked. Reports gather in one shared list, so
// a test that checks it in stages empties it in between.
constexpr int32_t kX = 100;
constexpr int32_t kY = 100;
constexpr int32_t kWidth = 300;
constexpr int32_t kHeight = 40;
constexpr uint32_t kNormalBackground = 0xFF20304A;
constexpr uint32_t kFocusedBackground = 0xFF1CECFE;
// Masks off the top byte before colours are compared: 0xFF1CECFE becomes 0x1CECFE, so the alpha of
// a screen pixel doesn't matter.
constexpr uint32_t kRgb = 0xFFFFFF;
constexpr char16_t kEnter = u'\r';
constexpr char16_t kEntry[] = u"Windows Boot Manager";

class ItemButtons : public WidgetScenario {
 protected:
  void SetUp() override {
    WidgetScenario::SetUp();
    button = CRef<CItemButton>::Adopt(new CItemButton(ContentRoot()));
    button->GetView()->SetPosition(kX, kY);
    Bind(button.get(),
         {LayoutRow(kViewId, kAttrWidth, kWidth), LayoutRow(kViewId, kAttrHeight, kHeight),
          LayoutRow(kViewId, kAttrBackgroundColor, kNormalBackground),
          LayoutRow(kViewId, kAttrBackgroundFocused, kFocusedBackground),
          LayoutRow(kViewId, kAttrForegroundColor, 0xFFFFFFFF),
          LayoutRow(kViewId, kAttrTextColorFocused, 0xFF000000)});
    button->SetValueType(kValueText);
    // The size is in bytes and includes the terminator: 20 characters and the zero, two bytes
    // each, make 42.
    button->SetValue(kEntry, sizeof(kEntry));
    button->SetState(kWidgetNormal);
    button->RegisterFocusable();
    CApplication::GetInstance()->SetFocusView(button->GetView());
    Pass();
  }
  // The button goes before the firmware that its buffers came from.
  void TearDown() override {
    button = CRef<CItemButton>();
    WidgetScenario::TearDown();
  }
  // The pointer moves first so that the press lands at the given place, and press and release each
  // get a pass of their own.
  void MiddleClick(int32_t x, int32_t y) {
    MovePointer(x, y);
    Pass();
    PressThird();
    Pass();
    ReleaseThird();
    Pass();
  }
  // The reports as (code, value) pairs.
  static std::vector<std::pair<int32_t, int32_t>> Reports() {
    std::vector<std::pair<int32_t, int32_t>> reports;
    for (const REPORTED_EVENT& event : Reported()) {
      // An event without an extra value becomes -1, which keeps it apart from the extra value 0
      // that a removal carries.
      reports.emplace_back(event.code, event.has_extra ? event.extra : -1);
    }
    return reports;
  }

  CRef<CItemButton> button;
};

using ReportList = std::vector<std::pair<int32_t, int32_t>>;

TEST_F(ItemButtons, DeleteAndTheRightEndRemoveF4AndTheMiddleButtonOpen) {
  Picture("item_button_focused");
  EXPECT_EQ(Pixel(kX + 2, kY + 2) & kRgb, kFocusedBackground & kRgb);

  Press(kScanDelete);
  Pass();
  Press(kScanF4);
  Pass();
  Press(kScanNull, kEnter);
  Pass();
  // Three keys but two reports: the extra value is 0 for remove and 3 for open, and Enter adds
  // nothing.
  EXPECT_EQ(Reports(), (ReportList{{kEventActivated, 0}, {kEventActivated, 3}}));
  Reported().clear();

  // The right end is the last 23 pixels; a click one pixel left of it does nothing.
  const int32_t middle_y = kY + kHeight / 2;
  // The boundary column itself still counts as the main area; the column after it is the first
  // that removes.
  Click(kX + kWidth - kItemButtonActionZone, middle_y);
  Pass();
  EXPECT_THAT(Reported(), ::testing::IsEmpty());
  Click(kX + kWidth - kItemButtonActionZone + 1, middle_y);
  Pass();
  Click(kX + kWidth - 1, middle_y);
  Pass();
  EXPECT_EQ(Reports(), (ReportList{{kEventActivated, 0}, {kEventActivated, 0}}));
  Reported().clear();

  // The middle button opens from the main area and does nothing on the right end.
  MiddleClick(kX + 50, middle_y);
  MiddleClick(kX + kWidth - 5, middle_y);
  EXPECT_EQ(Reports(), (ReportList{{kEventActivated, 3}}));
}

// Tries the same four ways that work in the test above: both keys, a click at the right end and a
// middle click in the main area.
TEST_F(ItemButtons, AGrayedOutButtonNeitherRemovesNorOpens) {
  button->SetState(kWidgetDisabled);
  Pass();
  Press(kScanDelete);
  Pass();
  Press(kScanF4);
  Pass();
  Click(kX + kWidth - 5, kY + kHeight / 2);
  Pass();
  MiddleClick(kX + 50, kY + kHeight / 2);
  EXPECT_THAT(Reported(), ::testing::IsEmpty());
}

TEST_F(ItemButtons, WithoutAContextItReportsNothing) {
  // Only the context changes here; the button keeps its normal state and the focus from the
  // fixture.
  button->SetCallbackContext(kInvalidContext);
  Press(kScanDelete);
  Pass();
  Click(kX + kWidth - 5, kY + kHeight / 2);
  Pass();
  EXPECT_THAT(Reported(), ::testing::IsEmpty());
}

TEST_F(ItemButtons, TheActionIconShowsUnderThePointerOnlyWithBothItsPictures) {
  constexpr uint32_t kActionIcon = 604;
  constexpr uint32_t kActionIconPointed = 605;
  struct CASE {
    std::vector<LAYOUT_ROW> rows;
    bool shows;
  };
  // The number of rows, 2, 1 or 0, names the failing case in the message below.
  const CASE cases[] = {
      {{LayoutRow(kViewId, kActionIcon, 2400), LayoutRow(kViewId, kActionIconPointed, 2401)}, true},
      {{LayoutRow(kViewId, kActionIconPointed, 2401)}, false},
      {{}, false},
  };
  for (const CASE& test : cases) {
    CRef<CItemButton> row = CRef<CItemButton>::Adopt(new CItemButton(ContentRoot()));
    row->GetView()->SetPosition(kX, 300);
    std::vector<LAYOUT_ROW> rows = test.rows;
    rows.push_back(LayoutRow(kViewId, kAttrWidth, kWidth));
    rows.push_back(LayoutRow(kViewId, kAttrHeight, kHeight));
    Bind(row.get(), rows);
    row->SetState(kWidgetNormal);
    MovePointer(kX + 50, 300 + kHeight / 2);
    Pass();
    EXPECT_EQ(row->GetActionIconView()->IsVisible(), test.shows) << test.rows.size();
    MovePointer(kX + 50, 600);
    Pass();
    EXPECT_FALSE(row->GetActionIconView()->IsVisible());
    // Each case places its row at the same spot, so the old one leaves the parent before the next
    // is made.
    row->GetView()->GetParent()->RemoveChild(row->GetView());
  }
}

TEST_F(ItemButtons, WithoutANormalBackgroundTheRowReturnsToItsViewsOneWhenThePointerLeaves) {
  constexpr int32_t kRowY = 300;
  constexpr uint32_t kHoverBackground = 0xFF00A040;
  CRef<CItemButton> row = CRef<CItemButton>::Adopt(new CItemButton(ContentRoot()));
  row->GetView()->SetPosition(kX, kRowY);
  // The colour is set on the view itself and no normal background row is bound, so this is the one
  // to come back after the hover colour.
  row->GetView()->SetBackgroundColor(kNormalBackground);
  Bind(row.get(), {LayoutRow(kViewId, kAttrWidth, kWidth), LayoutRow(kViewId, kAttrHeight, kHeight),
                   LayoutRow(kViewId, kAttrBackgroundHover, kHoverBackground)});
  row->SetState(kWidgetNormal);
  MovePointer(kX + 50, kRowY + kHeight / 2);
  Pass();
  // Sampled two pixels in from the row's corner, well away from the pointer at x 150, y 320.
  EXPECT_EQ(Pixel(kX + 2, kRowY + 2) & kRgb, kHoverBackground & kRgb);
  MovePointer(kX + 50, 600);
  Pass();
  EXPECT_EQ(Pixel(kX + 2, kRowY + 2) & kRgb, kNormalBackground & kRgb);
  row->GetView()->GetParent()->RemoveChild(row->GetView());
}

}  // namespace
