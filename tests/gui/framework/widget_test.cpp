// The widget bases as a window sees them: attributes applied to the widget and its views, the box
// look of each state, the notifications a widget sends its container, and scrolling into view.
#include <vector>

#include "browser/engine/browser_action.h"
#include "gmock/gmock.h"
#include "gui/framework/attribute_list.h"
#include "gui/framework/focus_chain.h"
#include "gui/framework/notification_code.h"
#include "gui/framework/ref_ptr.h"
#include "gui/framework/view.h"
#include "gui/framework/widget.h"
#include "gui/framework/widget_attribute_keys.h"
#include "tests/gui/gui_scenario.h"

namespace {

using ::testing::ElementsAre;

constexpr uint32_t kViewId = 7;
constexpr EFI_GUID kFontFile = {
    0x10131007, 0x9EDD, 0x469F, {0xA0, 0x7A, 0x6D, 0x87, 0x5C, 0x1F, 0xF8, 0x5F}};
constexpr EFI_GUID kOtherFontFile = {0x1, 0x2, 0x3, {4, 5, 6, 7, 8, 9, 10, 11}};

// A container that records the notifications that reach it.
class Recorder final : public CWidget {
 public:
  explicit Recorder(CView* parent) : CWidget(parent) {}
  void OnNotify(uint32_t code) override { codes.push_back(code); }
  std::vector<uint32_t> codes;
};

class Widget : public GuiScenario {
 protected:
  void SetUp() override {
    GuiScenario::SetUp();
    container = CRef<Recorder>::Adopt(new Recorder(ContentRoot()));
    container->GetView()->SetWidth(400);
    container->GetView()->SetHeight(300);
    widget = CRef<CWidget>::Adopt(new CWidget(container->GetView()));
  }
  void TearDown() override {
    FreeAttributeList(&list);
    GuiScenario::TearDown();
  }
  void Apply(std::initializer_list<LAYOUT_ROW> rows) {
    std::vector<LAYOUT_ROW> table(rows);
    table.push_back(LayoutViewEnd(kViewId));
    ASSERT_TRUE(BuildAttributeList(&list, table.data()));
    widget->ApplyAttributes(list);
  }

  ATTRIBUTE_NODE* list = nullptr;
  CRef<Recorder> container;
  CRef<CWidget> widget;
};

TEST_F(Widget, AttributesReachTheWidgetAndItsViews) {
  Apply({LayoutRow(kViewId, kAttrX, 40), LayoutRow(kViewId, kAttrY, 50),
         LayoutRow(kViewId, kAttrWidth, 200), LayoutRow(kViewId, kAttrHeight, 30),
         LayoutRow(kViewId, kAttrForegroundColor, 0xFFFFFFFF),
         LayoutRow(kViewId, kAttrTextColorFocused, 0xFF1CECFE),
         LayoutRow(kViewId, kAttrBackgroundDisabled, 0xFF202020),
         LayoutRow(kViewId, kAttrAlpha, 0x80), LayoutRow(kViewId, kAttrFocusable, 1),
         LayoutRow(kViewId, kAttrDrawFrame, 1), LayoutRow(kViewId, kAttrKeyCapture, 1),
         LayoutRow(kViewId, kAttrTypeface, kFontFile), LayoutRow(kViewId, kAttrTextSize, 18),
         LayoutRow(kViewId, kAttrLayoutSpacing, 8), LayoutRow(kViewId, kAttrSecondViewX, 4),
         LayoutRow(kViewId, uint32_t{kAttrBorderColorFirst} + kRoleFocused, 0xFFFF0000),
         LayoutRow(kViewId, uint32_t{kAttrIconIdFirst} + kIconHover, 42)});
  const CView* view = widget->GetView();
  EXPECT_EQ(view->GetX(), 40);
  EXPECT_EQ(view->GetY(), 50);
  EXPECT_EQ(view->GetWidth(), 200);
  EXPECT_EQ(view->GetHeight(), 30);
  EXPECT_EQ(view->GetForegroundColor(), 0xFFFFFFFFu);
  EXPECT_EQ(view->GetAlpha(), 0x80);
  EXPECT_TRUE(view->IsFocusable());
  EXPECT_TRUE(view->GetDrawFrame());
  EXPECT_FALSE(view->GetDrawFill());
  EXPECT_TRUE(view->GetKeyCapture());
  EXPECT_EQ(widget->GetTextColor(kRoleFocused), 0xFF1CECFEu);
  EXPECT_EQ(widget->GetBackgroundColor(kRoleDisabled), 0xFF202020u);
  EXPECT_EQ(widget->GetBorderColor(kRoleFocused), 0xFFFF0000u);
  EXPECT_EQ(widget->GetTextSize(), 18u);
  EXPECT_EQ(widget->GetSetting(kAttrLayoutSpacing), 8);
  EXPECT_EQ(widget->GetSetting(kAttrOrientation), -1);  // untouched: none
  EXPECT_EQ(widget->GetIcon(kIconHover).id, 42);
  EXPECT_EQ(std::memcmp(&widget->GetIcon(kIconHover).file, &kFrontEndImageSetGuid, 16), 0);
  // The content view sits at the offset and keeps it on both sides.
  EXPECT_EQ(widget->GetContentView()->GetX(), 4);
  EXPECT_EQ(widget->GetContentView()->GetWidth(), 192);
  ASSERT_NE(widget->GetTypeface(), nullptr);
  EXPECT_EQ(std::memcmp(widget->GetTypeface(), &kFontFile, sizeof(EFI_GUID)), 0);

  // A later list replaces what it names and drops the typeface of the earlier one.
  const EFI_GUID* typeface = widget->GetTypeface();
  Apply({LayoutRow(kViewId, kAttrX, 10)});
  EXPECT_EQ(widget->GetTypeface(), nullptr);
  EXPECT_EQ(widget->GetView()->GetWidth(), 200);
  Apply({LayoutRow(kViewId, kAttrTypeface, kOtherFontFile)});
  EXPECT_EQ(widget->GetTypeface(), typeface);  // the same storage, never freed under a reader
  EXPECT_EQ(std::memcmp(typeface, &kOtherFontFile, sizeof(EFI_GUID)), 0);
}

TEST_F(Widget, TheBoxTakesTheColoursOfItsState) {
  widget->GetView()->SetPosition(100, 100);
  widget->GetView()->SetWidth(100);
  widget->GetView()->SetHeight(40);
  // No box until the attributes ask for one and the look is updated.
  EXPECT_EQ(widget->GetBoxFrameColor(), 0u);
  Apply({LayoutRow(kViewId, kAttrDrawFill, 1), LayoutRow(kViewId, kAttrDrawFrame, 1)});
  widget->UpdateAppearance();
  EXPECT_EQ(widget->GetBoxFrameColor(), 0xFFFFFFFFu);
  EXPECT_EQ(widget->GetBoxFillColor(), 0x33FFFFFFu);
  Pass();
  // 20 % white over black inside the box.
  EXPECT_EQ(Pixel(150, 120) & 0xFFFFFF, 0x333333u);

  widget->OnFocusIn();
  widget->UpdateAppearance();
  EXPECT_EQ(widget->GetBoxFrameColor(), 0xFF1CECFEu);
  // Hover with focus has no colours of its own: the box keeps the focused ones.
  widget->OnPointerOver({});
  widget->UpdateAppearance();
  EXPECT_EQ(widget->GetBoxFrameColor(), 0xFF1CECFEu);
  // Disabled: the frame stays, the fill fades to 5 % white.
  widget->SetStateAndAppearance(kWidgetDisabled);
  EXPECT_EQ(widget->GetBoxFrameColor(), 0xFF1CECFEu);
  EXPECT_EQ(widget->GetBoxFillColor(), 0x0CFFFFFFu);
  EXPECT_FALSE(widget->GetView()->IsEnabled());
  widget->SetStateAndAppearance(kWidgetHidden);
  EXPECT_FALSE(widget->GetView()->IsVisible());
  EXPECT_TRUE(ScreenEqualsFullRepaint());
}

TEST_F(Widget, TheHoverWashOfAnImageGoesWithThePointer) {
  widget->GetView()->SetPosition(100, 100);
  widget->GetView()->SetWidth(100);
  widget->GetView()->SetHeight(40);
  CView* base = new CView(widget->GetContentView());
  CView* overlay = new CView(widget->GetContentView());
  for (CView* view : {base, overlay}) {
    view->SetWidth(100);
    view->SetHeight(40);
  }
  widget->SetState(kWidgetNormal);
  widget->OnPointerOver({});
  widget->UpdateImageAppearance(base, overlay);
  EXPECT_EQ(overlay->GetBackgroundColor(), 0xFFFFFFFFu);
  Pass();
  EXPECT_EQ(Pixel(150, 120) & 0xFFFFFF, 0xFFFFFFu);

  widget->OnPointerLeave({});
  widget->UpdateImageAppearance(base, overlay);
  EXPECT_EQ(overlay->GetBackgroundColor(), 0u);
  Pass();
  EXPECT_EQ(Pixel(150, 120) & 0xFFFFFF, 0u);
  EXPECT_TRUE(ScreenEqualsFullRepaint());
}

TEST_F(Widget, NavigationKeysAndFocusTravelToTheContainer) {
  const uint32_t navigation[] = {kActionLeft, kActionRight,  kActionUp,
                                 kActionDown, kActionPageUp, kActionPageDown,
                                 kActionNext, kActionHome,   kActionEnd};
  for (uint32_t action : navigation) EXPECT_TRUE(widget->HandleKey(action));
  EXPECT_FALSE(widget->HandleKey(kActionPrevious));
  EXPECT_FALSE(widget->HandleKey(kActionSelect));
  EXPECT_THAT(container->codes,
              ElementsAre(kNotifyLeft, kNotifyRight, kNotifyUp, kNotifyDown, kNotifyPageUp,
                          kNotifyPageDown, kNotifyNext, kNotifyHome, kNotifyEnd));
  container->codes.clear();

  widget->OnFocusIn();
  EXPECT_EQ(gFocusChainView.get(), widget->GetView());
  widget->OnPointerOver({});
  widget->OnPointerOver({});  // every move reports; the container hears of the first only
  widget->OnPointerLeave({});
  widget->OnFocusOut();
  // A plain widget passes on focus changes only.
  widget->OnNotify(kNotifyDown);
  widget->OnNotify(kNotifyFocusSetByProgram);
  EXPECT_THAT(container->codes,
              ElementsAre(kNotifyFocusIn, kNotifyPointerEnter, kNotifyPointerLeave, kNotifyFocusOut,
                          kNotifyFocusSetByProgram));
  EXPECT_TRUE(widget->IsFocused() == false && widget->IsHovered() == false);

  // The chain view forgets a widget that goes.
  widget->OnFocusIn();
  CView* view = widget->GetView();
  widget = CRef<CWidget>();
  container->GetView()->RemoveChild(view);
  EXPECT_EQ(gFocusChainView.get(), nullptr);
}

TEST_F(Widget, ScrollsAChildIntoViewOverAHundredMilliseconds) {
  CView* viewport = widget->GetView();
  viewport->SetPosition(0, 100);
  viewport->SetWidth(200);
  viewport->SetHeight(100);
  CView* content = new CView(viewport);
  content->SetWidth(200);
  content->SetHeight(500);
  CView* child = new CView(content);
  child->SetPosition(0, 300);
  child->SetWidth(200);
  child->SetHeight(40);

  widget->ScrollToItemAnimated(content, child, viewport, 0, kScrollVertical, kScrollToEnd);
  EXPECT_TRUE(widget->IsMoving());
  Wait(50);
  EXPECT_GT(content->GetY(), -240);  // slow at first
  Wait(60);
  EXPECT_EQ(content->GetY(), -240);  // the child's bottom at the viewport's bottom
  EXPECT_EQ(child->GetScreenY() + child->GetHeight(), viewport->GetScreenY() + 100);
  EXPECT_FALSE(widget->IsMoving());

  widget->ScrollToItem(content, child, viewport, 10, kScrollToStart);
  EXPECT_EQ(child->GetScreenY(), viewport->GetScreenY() + 10);
  widget->ScrollToItem(content, child, viewport, 10, static_cast<ScrollEdge>(3));
  EXPECT_EQ(child->GetScreenY(), viewport->GetScreenY() + 10);
}

}  // namespace
