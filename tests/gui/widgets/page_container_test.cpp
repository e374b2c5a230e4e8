// Pages and dialogs as a person moves through them with the keys: the navigation modes, the
// dialog that keeps the focus, windows with nothing to focus, the slide and the page timer.
#include <vector>

#include "browser/engine/browser_action.h"
#include "browser/engine/key_code_data.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "gui/framework/application.h"
#include "gui/framework/attribute_list.h"
#include "gui/framework/focus_manager.h"
#include "gui/framework/notification_code.h"
#include "gui/framework/pointer_dispatcher.h"
#include "gui/framework/ref_ptr.h"
#include "gui/framework/setup_value_text.h"
#include "gui/framework/view.h"
#include "gui/widgets/button.h"
#include "gui/widgets/label.h"
#include "gui/widgets/page_container.h"
#include "gui/widgets/timed_refresh.h"
#include "tests/gui/widgets/widget_fixture.h"

namespace {

using ::testing::ElementsAre;

constexpr int32_t kRowHeight = 40;

class Pages : public WidgetScenario {
 protected:
  template <typename T>
  CRef<T> MakeContainer(CView* parent, int32_t x, int32_t y, int32_t width, int32_t height) {
    CRef<T> container = CRef<T>::Adopt(new T(parent));
    container->GetView()->SetPosition(x, y);
    container->GetView()->SetWidth(width);
    container->GetView()->SetHeight(height);
    container->GetView()->SetBackgroundColor(0xFF1A2238);
    return container;
  }
  // A button row of the container, focusable and in the focus lists.
  CButton* AddButton(CWidget* container, int32_t x, int32_t y, const char16_t* text) {
    CRef<CButton> button = CRef<CButton>::Adopt(new CButton(container->GetContainerView()));
    button->GetView()->SetPosition(x, y);
    button->GetView()->SetWidth(120);
    button->GetView()->SetHeight(kRowHeight - 8);
    Bind(button.get(),
         {LayoutRow(kViewId, kAttrForegroundColor, 0xFFFFFFFF),
          LayoutRow(kViewId, kAttrDrawFrame, 1), LayoutRow(kViewId, kAttrDrawFill, 1)});
    button->SetValueType(kValueText);
    size_t length = 0;
    while (text[length] != 0) ++length;
    button->SetValue(text, (length + 1) * sizeof(char16_t));
    button->SetState(kWidgetNormal);
    button->RegisterFocusable();
    return button.get();
  }
  CView* Focused() const {
    return CPointerDispatcher::GetInstance()->GetFocusManager()->GetFocusedView();
  }
  void Key(uint16_t scan) {
    Press(scan);
    Pass();
  }
};

TEST_F(Pages, ADialogKeepsTheFocusInsideItself) {
  CRef<CPageContainer> page = MakeContainer<CPageContainer>(ContentRoot(), 0, 0, 1024, 768);
  CButton* behind = AddButton(page.get(), 40, 40, u"Exit");
  CRef<CDialogContainer> dialog =
      MakeContainer<CDialogContainer>(page->GetView(), 312, 284, 400, 200);
  dialog->GetView()->SetBackgroundColor(0xFF2A3658);
  CButton* ok = AddButton(dialog.get(), 40, 140, u"Ok");
  CButton* cancel = AddButton(dialog.get(), 240, 140, u"Cancel");
  CApplication::GetInstance()->SetFocusView(cancel->GetView());
  Pass();
  Key(kScanRight);
  EXPECT_EQ(Focused(), ok->GetView());
  Key(kScanRight);
  EXPECT_EQ(Focused(), cancel->GetView());
  for (const uint16_t scan : {kScanLeft, kScanLeft, kScanDown, kScanUp, kScanUp}) {
    Key(scan);
    EXPECT_NE(Focused(), behind->GetView());
  }
  Pass();
  EXPECT_TRUE(WriteScreenPng("widgets_dialog.png"));
}

TEST_F(Pages, AWindowWithNothingToFocusDoesNotHang) {
  CRef<CPageContainer> page = MakeContainer<CPageContainer>(ContentRoot(), 0, 0, 1024, 768);
  CRef<CDialogContainer> dialog =
      MakeContainer<CDialogContainer>(page->GetView(), 312, 284, 400, 200);
  CRef<CLabel> label = CRef<CLabel>::Adopt(new CLabel(dialog->GetView()));
  label->SetValueType(kValueText);
  label->SetValue(u"Please wait", sizeof(u"Please wait"));
  for (const uint32_t code : {kNotifyLeft, kNotifyRight, kNotifyUp, kNotifyDown, kNotifyNext}) {
    dialog->OnNotify(code);
    page->OnNotify(code);
  }
  EXPECT_FALSE(dialog->HandleKey(kActionDown));  // nothing took it, and the item was asked
  EXPECT_EQ(Focused(), nullptr);
}

TEST_F(Pages, AnInnerPagePassesDownOnAtItsEndAndTheTopPageWraps) {
  CRef<CPageContainer> top = MakeContainer<CPageContainer>(ContentRoot(), 0, 0, 1024, 768);
  CRef<CPageContainer> inner = MakeContainer<CPageContainer>(top->GetView(), 40, 40, 400, 400);
  CButton* first = AddButton(inner.get(), 10, 10, u"First");
  CButton* last = AddButton(inner.get(), 10, 60, u"Last");
  CRef<CPageContainer> side = MakeContainer<CPageContainer>(top->GetView(), 500, 40, 400, 400);
  Bind(side.get(), {LayoutRow(kViewId, kAttrNavigationMode, kNavigateSidewaysStop)});
  CButton* side_button = AddButton(side.get(), 10, 10, u"Side");
  CApplication::GetInstance()->SetFocusView(last->GetView());
  Pass();
  // Down on the inner page's last row goes to the top page, which moves on to the next page.
  Key(kScanDown);
  EXPECT_EQ(Focused(), side_button->GetView());
  // Mode 6 drops Up and Down.
  Key(kScanUp);
  EXPECT_EQ(Focused(), side_button->GetView());
  // Left at its first child: the top page wraps, so the focus comes round to the inner page.
  Key(kScanLeft);
  EXPECT_EQ(Focused(), side_button->GetView());
  // Home and End that no widget took reach the page: the first and the last widget; the walk
  // of the last one's ancestors stops below the page.
  EXPECT_TRUE(top->HandleKey(kActionHome));
  EXPECT_EQ(Focused(), first->GetView());
  EXPECT_TRUE(top->HandleKey(kActionEnd));
  EXPECT_EQ(Focused(), side_button->GetView());
}

TEST_F(Pages, APageSlidesInOver400MillisecondsSlowAtFirst) {
  CRef<CPageContainer> page = MakeContainer<CPageContainer>(ContentRoot(), 0, 0, 1024, 768);
  page->StartSlide();
  Pass();
  EXPECT_GE(page->GetView()->GetX(), 1000);
  Wait(200);
  // Half the time, an eighth of the way (t cubed).
  EXPECT_NEAR(page->GetView()->GetX(), 1024 - 128, 8);
  Wait(250);
  EXPECT_EQ(page->GetView()->GetX(), 0);
  EXPECT_FALSE(page->IsSliding());
  // A later slide ends at the first rest position too.
  page->GetView()->SetX(300);
  page->StartSlide();
  Wait(450);
  EXPECT_EQ(page->GetView()->GetX(), 0);
}

TEST_F(Pages, LiveValuesPauseWhileAPageSlidesEvenWhenItIsRemovedMidway) {
  CRef<CPageContainer> page = MakeContainer<CPageContainer>(ContentRoot(), 0, 0, 1024, 768);
  page->StartSlide();
  Pass();
  EXPECT_FALSE(gTimedRefreshEnabled);
  Wait(450);
  EXPECT_TRUE(gTimedRefreshEnabled);

  page->StartSlide();
  Wait(100);
  EXPECT_FALSE(gTimedRefreshEnabled);
  ContentRoot()->RemoveChild(page->GetView());
  page = CRef<CPageContainer>();
  EXPECT_TRUE(gTimedRefreshEnabled);
  Wait(400);  // nothing is stepped any more
}

TEST_F(Pages, APageWithATimerReportsEachSecond) {
  CRef<CPageContainer> page = MakeContainer<CPageContainer>(ContentRoot(), 0, 0, 1024, 768);
  Bind(page.get(), {LayoutRow(kViewId, kAttrTimerTicks, 10)});
  Wait(1050);
  EXPECT_THAT(ReportedCodes(), ElementsAre(kEventTimerTick));
  Wait(1000);
  EXPECT_EQ(ReportedOf(kEventTimerTick).size(), 2u);
  // Given again, the timer is replaced, not doubled.
  Bind(page.get(), {LayoutRow(kViewId, kAttrTimerTicks, 10)});
  Wait(1000);
  EXPECT_EQ(ReportedOf(kEventTimerTick).size(), 3u);
}

}  // namespace
