// A row of page tabs as a person uses it: Right and Left walk the tabs, the row scrolls to keep
// the focused one in view, the ends wrap round unless the row stops there, and a row that
// activates on focus opens each tab it reaches.
#include <vector>

#include "browser/engine/browser_action.h"
#include "gtest/gtest.h"
#include "gui/framework/application.h"
#include "gui/framework/focus_manager.h"
#include "gui/framework/pointer_dispatcher.h"
#include "gui/framework/ref_ptr.h"
#include "gui/framework/setup_value_text.h"
#include "gui/framework/view.h"
#include "gui/framework/widget_attribute_keys.h"
#include "gui/widgets/button.h"
#include "gui/widgets/horizontal_list_container.h"
#include "tests/gui/widgets/widget_fixture.h"

namespace {

constexpr int32_t kRowX = 100;
constexpr int32_t kRowY = 100;
constexpr int32_t kRowWidth = 300;
constexpr int32_t kTabWidth = 100;
constexpr int32_t kTabHeight = 40;
constexpr int kTabs = 6;
constexpr uint32_t kActivateOnFocus = 388;
constexpr uint32_t kStopAtEnds = 400;
// Longer than a scroll into view.
constexpr uint64_t kSettleMs = 200;
constexpr uint64_t kFirstTab = 0x100;

class TabRow : public WidgetScenario {
 protected:
  void MakeRow(std::vector<LAYOUT_ROW> rows) {
    row = CRef<CHorizontalListContainer>::Adopt(new CHorizontalListContainer(ContentRoot()));
    row->GetView()->SetPosition(kRowX, kRowY);
    rows.push_back(LayoutRow(kViewId, kAttrWidth, kRowWidth));
    rows.push_back(LayoutRow(kViewId, kAttrHeight, kTabHeight));
    Bind(row.get(), rows);
    const char16_t* names[kTabs] = {u"Main",     u"Advanced", u"Chipset",
                                    u"Security", u"Boot",     u"Exit"};
    for (int i = 0; i < kTabs; ++i) {
      CRef<CButton> tab = CRef<CButton>::Adopt(new CButton(row->GetContainerView()));
      Bind(tab.get(),
           {LayoutRow(kViewId, kAttrWidth, kTabWidth), LayoutRow(kViewId, kAttrHeight, kTabHeight),
            LayoutRow(kViewId, kAttrBackgroundColor, 0xFF303848),
            LayoutRow(kViewId, kAttrBackgroundFocused, 0xFF1C6C8E),
            LayoutRow(kViewId, kAttrForegroundColor, 0xFFFFFFFF),
            LayoutRow(kViewId, kAttrFocusable, 1)},
           kFirstTab + i);
      tab->SetValueType(kValueText);
      size_t length = 0;
      while (names[i][length] != 0) ++length;
      tab->SetValue(names[i], (length + 1) * sizeof(char16_t));
      tab->SetState(kWidgetNormal);
      tab->RegisterFocusable();
      tabs.push_back(tab);
    }
    CApplication::GetInstance()->SetFocusView(tabs[0]->GetView());
    Pass();
    Reported().clear();
  }
  // The widgets go before the firmware that their buffers came from.
  void TearDown() override {
    tabs.clear();
    row = CRef<CHorizontalListContainer>();
    WidgetScenario::TearDown();
  }
  void PressAndSettle(uint16_t scan) {
    Press(scan);
    Pass();
    Wait(kSettleMs);
    Pass();
  }
  static CView* Focused() {
    return CPointerDispatcher::GetInstance()->GetFocusManager()->GetFocusedView();
  }
  int32_t RowX() const { return row->GetContainerView()->GetX(); }

  CRef<CHorizontalListContainer> row;
  std::vector<CRef<CButton>> tabs;
};

TEST_F(TabRow, RightOnTheLastTabWrapsToTheFirstAndScrollsBack) {
  for (bool activate : {false, true}) {
    SCOPED_TRACE(activate ? "activating on focus" : "plain");
    tabs.clear();
    MakeRow({LayoutRow(kViewId, kActivateOnFocus, activate ? 1 : 0)});
    for (int i = 1; i < kTabs; ++i) PressAndSettle(kScanRight);
    EXPECT_EQ(Focused(), tabs[kTabs - 1]->GetView());
    // The last tab's right edge meets the row's right edge.
    EXPECT_EQ(RowX(), kRowWidth - kTabs * kTabWidth);
    if (!activate) Picture("tabs_at_end");
    Reported().clear();

    PressAndSettle(kScanRight);
    EXPECT_EQ(Focused(), tabs[0]->GetView());
    EXPECT_EQ(RowX(), 0);
    const std::vector<REPORTED_EVENT> opened = ReportedOf(kEventActivated);
    if (activate) {
      ASSERT_EQ(opened.size(), 1u);
      EXPECT_EQ(opened[0].context, kFirstTab);
    } else {
      EXPECT_TRUE(opened.empty());
    }
    // Left from the first tab wraps to the last one.
    PressAndSettle(kScanLeft);
    EXPECT_EQ(Focused(), tabs[kTabs - 1]->GetView());
    EXPECT_EQ(RowX(), kRowWidth - kTabs * kTabWidth);
    row->GetView()->GetParent()->RemoveChild(row->GetView());
  }
}

TEST_F(TabRow, ARowThatStopsAtItsEndsDeclinesTheKeyThere) {
  MakeRow({LayoutRow(kViewId, kStopAtEnds, 1)});
  EXPECT_FALSE(row->HandleKey(kActionLeft));
  EXPECT_EQ(Focused(), tabs[0]->GetView());
  CApplication::GetInstance()->SetFocusView(tabs[kTabs - 1]->GetView());
  Pass();
  EXPECT_FALSE(row->HandleKey(kActionRight));
  EXPECT_EQ(Focused(), tabs[kTabs - 1]->GetView());
}

TEST_F(TabRow, ARowWithNothingFocusableTakesNoKey) {
  MakeRow({});
  for (CRef<CButton>& tab : tabs) tab->SetState(kWidgetDisabled);
  Pass();
  EXPECT_FALSE(row->HandleKey(kActionRight));
  EXPECT_FALSE(row->HandleKey(kActionLeft));
}

}  // namespace
