// The cursor protocol's window: shown by the hot key or by text entry, fitted around the
// protocol's box, drawn into by the protocol's blits, dragged by its frame and kept on the
// screen; inside the box the pointer is the protocol's, and the page never sees its buttons.
#include <memory>
#include <vector>

#include "gmock/gmock.h"
#include "gui/framework/application.h"
#include "gui/framework/ref_ptr.h"
#include "gui/framework/setup_value_text.h"
#include "gui/framework/view.h"
#include "gui/widgets/cursor_window.h"
#include "gui/widgets/edit_box.h"
#include "gui/widgets/edit_range.h"
#include "gui/widgets/mouse_cursor.h"
#include "tests/gui/gui_scenario.h"
#include "tests/gui/probe_element.h"
#include "tests/gui/widgets/fake_cursor.h"
#include "tests/gui/widgets/front_end_recorder.h"

namespace {

using ::testing::Each;
using ::testing::ElementsAre;

// The screen holds blit pixels: no alpha.
constexpr uint32_t Rgb(uint32_t argb) { return argb & 0x00FFFFFF; }

// A page behind the box that counts the presses reaching it.
class PageScenario : public GuiScenario {
 protected:
  void MakePage() {
    page = CRef<ProbeElement>::Adopt(new ProbeElement(ContentRoot(), 0, 0, kScreenWidth, 0));
  }
  int PagePresses() const { return page->Count("down"); }
  CRef<ProbeElement> page;
};

class CursorWindow : public PageScenario {
 protected:
  void SetUp() override {
    GuiScenario::SetUp();
    cursor = std::make_unique<FakeCursor>(firmware());
  }
  CView* Window() const { return GetMouseCursor()->GetView(); }

  std::unique_ptr<FakeCursor> cursor;
};

class NoCursorProtocol : public PageScenario {};

TEST_F(NoCursorProtocol, EveryCallFailsAndThePointerStaysTheFrameworks) {
  MakePage();
  EXPECT_TRUE(EFI_ERROR(ToggleMouseCursor()));
  EXPECT_TRUE(EFI_ERROR(ShowCursorWindowForText(1)));
  HideCursorWindowForText();
  EXPECT_EQ(GetMouseCursor(), nullptr);
  EXPECT_FALSE(HitTestMouseCursor(310, 215));
  Click(310, 215);
  EXPECT_EQ(PagePresses(), 1);
}

TEST_F(CursorWindow, TheHotKeyShowsTheWindowAroundTheBoxWithThePicture) {
  ASSERT_EQ(ToggleMouseCursor(), EFI_SUCCESS);
  Pass();
  EXPECT_TRUE(cursor->Visible());
  EXPECT_EQ(cursor->starts, 1);
  // A 20 x 30 picture: a title band of 6, a box of 24 x 38 whose picture lies on the protocol's.
  EXPECT_EQ(GetMouseCursor()->GetTitleHeight(), 6);
  EXPECT_EQ(Window()->GetWidth(), 24);
  EXPECT_EQ(Window()->GetHeight(), 38);
  EXPECT_EQ(Window()->GetScreenX(), 298);
  EXPECT_EQ(Window()->GetScreenY(), 194);
  EXPECT_EQ(Pixel(310, 215), cursor->picture_colour);
  EXPECT_EQ(Pixel(299, 215), Rgb(kMouseCursorFrameColor));
  EXPECT_EQ(Pixel(310, 196), Rgb(kMouseCursorFrameColor));
  EXPECT_TRUE(WriteScreenPng("cursor_window.png"));

  // Text entry leaving does not hide what the hot key showed; the hot key does.
  ASSERT_EQ(ShowCursorWindowForText(1), EFI_SUCCESS);
  HideCursorWindowForText();
  EXPECT_TRUE(cursor->Visible());
  ASSERT_EQ(ToggleMouseCursor(), EFI_SUCCESS);
  EXPECT_FALSE(cursor->Visible());
  EXPECT_EQ(cursor->starts, 1);
}

// Leaving setup hides the window whoever showed it, and the hot key then shows it again.
TEST_F(CursorWindow, LeavingSetupHidesTheWindowWhoeverShowedIt) {
  for (const bool by_hot_key : {true, false}) {
    SCOPED_TRACE(by_hot_key);
    ASSERT_EQ(by_hot_key ? ToggleMouseCursor() : ShowCursorWindowForText(1), EFI_SUCCESS);
    Pass();
    ASSERT_TRUE(cursor->Visible());
    HideCursorWindow();
    Pass();
    EXPECT_FALSE(cursor->Visible());
    EXPECT_FALSE(Window()->IsVisible());
    ASSERT_EQ(ToggleMouseCursor(), EFI_SUCCESS);
    EXPECT_TRUE(cursor->Visible());
    HideCursorWindow();
  }
}

TEST_F(CursorWindow, TextEntryShowsThePanelInItsModeAndHidesItWhenItLeaves) {
  const uint8_t value = 100;
  CRef<CEditBox> box = CRef<CEditBox>::Adopt(new CEditBox(ContentRoot()));
  box->GetView()->SetPosition(100, 100);
  box->GetView()->SetWidth(300);
  box->GetView()->SetHeight(36);
  box->SetCallbackContext(1);
  box->SetControlData(std::make_unique<CEditRange>(0, 200, 1, kIntegerDecimalUnsigned));
  box->SetValueType(kValueUnsigned8);
  box->SetValue(&value, sizeof(value));
  box->SetFocusable(true);
  box->SetState(kWidgetNormal);
  box->RegisterFocusable();
  CApplication::GetInstance()->SetFocusView(box->GetView());
  Pass();
  Click(200, 118);
  EXPECT_TRUE(cursor->Visible());
  EXPECT_TRUE(Window()->IsVisible());
  EXPECT_EQ(cursor->mode, kCursorModeDigits);

  for (const uint32_t mode : {2u, 3u}) {
    ASSERT_EQ(ShowCursorWindowForText(mode), EFI_SUCCESS);
    EXPECT_EQ(cursor->mode, kCursorModeFull) << mode;
  }
  HideCursorWindowForText();
  EXPECT_FALSE(cursor->Visible());
  EXPECT_EQ(cursor->mode, kCursorModeOff);
}

// A window without a cursor puts the panel away on showing and back on leaving; the panel
// stays text entry's throughout, so the entry's end takes it and its picture off the screen.
TEST_F(CursorWindow, APanelPutAwayByAWindowStaysTextEntrysAndLeavesWithIt) {
  ASSERT_EQ(ShowCursorWindowForText(3), EFI_SUCCESS);
  ASSERT_EQ(ToggleMouseCursor(), EFI_SUCCESS);  // a dialog opens
  EXPECT_FALSE(cursor->Visible());
  EXPECT_FALSE(Window()->IsVisible());
  ASSERT_EQ(ToggleMouseCursor(), EFI_SUCCESS);  // it closes
  EXPECT_TRUE(Window()->IsVisible());
  HideCursorWindowForText();
  EXPECT_FALSE(cursor->Visible());
  EXPECT_FALSE(Window()->IsVisible());
  // The next field opens it again, and its end closes it again.
  ASSERT_EQ(ShowCursorWindowForText(1), EFI_SUCCESS);
  EXPECT_TRUE(cursor->Visible());
  HideCursorWindowForText();
  EXPECT_FALSE(cursor->Visible());

  // Text entry that ends while the dialog is up: the dialog's leaving brings nothing back.
  ASSERT_EQ(ShowCursorWindowForText(3), EFI_SUCCESS);
  ASSERT_EQ(ToggleMouseCursor(), EFI_SUCCESS);
  HideCursorWindowForText();
  ASSERT_EQ(ToggleMouseCursor(), EFI_SUCCESS);
  EXPECT_FALSE(cursor->Visible());
  EXPECT_FALSE(Window()->IsVisible());
}

TEST_F(CursorWindow, InsideTheBoxTheButtonsAreTheProtocolsAndThePageSeesNone) {
  MakePage();
  ASSERT_EQ(ToggleMouseCursor(), EFI_SUCCESS);
  Pass();
  Click(310, 215);
  EXPECT_EQ(PagePresses(), 0);
  EXPECT_NE(cursor->pointer, nullptr);

  // The filtered pointer reports the position inside the box only; the edge is outside.
  POINTER_DEVICE_PROTOCOL* filtered = cursor->pointer;
  int32_t x = -1, y = -1, z = -1;
  pointer_device().Set(310, 215, kPointerEventLeftButton);
  EXPECT_EQ(filtered->get_position(filtered, &x, &y, &z), EFI_SUCCESS);
  EXPECT_EQ(x, 310);
  EXPECT_EQ(filtered->get_event_code(filtered), kPointerEventLeftButton);
  pointer_device().Set(300, 215, kPointerEventLeftButton);
  EXPECT_EQ(filtered->get_position(filtered, &x, &y, &z), EFI_NOT_READY);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(filtered->get_event_code(filtered), 0u);

  // Outside the box the page gets the press, and the protocol no pointer.
  Click(600, 600);
  EXPECT_EQ(PagePresses(), 1);
  EXPECT_EQ(cursor->pointer, nullptr);
}

TEST_F(CursorWindow, TheProtocolsBlitsLandInTheWindowClippedToTheBox) {
  ASSERT_EQ(ToggleMouseCursor(), EFI_SUCCESS);
  ASSERT_NE(cursor->output, nullptr);
  // The whole box at once, then a part of it, then a part that runs over every edge.
  ASSERT_EQ(cursor->Draw(0x00FF0000, 300, 200, 20, 30), EFI_SUCCESS);
  ASSERT_EQ(cursor->Draw(0x0000FF00, 305, 205, 4, 4), EFI_SUCCESS);
  ASSERT_EQ(cursor->Draw(0x000000FF, 290, 225, 40, 40), EFI_SUCCESS);
  Pass();
  EXPECT_EQ(Pixel(302, 202), 0x00FF0000);
  EXPECT_EQ(Pixel(306, 206), 0x0000FF00);
  EXPECT_EQ(Pixel(310, 227), 0x000000FF);
  EXPECT_EQ(Pixel(310, 215), 0x00FF0000);
  EXPECT_TRUE(ScreenEqualsFullRepaint());

  EXPECT_THAT(cursor->Read(305, 205, 2, 2), Each(0x0000FF00u));
  // What lies outside the box is left as the caller had it.
  EXPECT_THAT(cursor->Read(298, 200, 3, 1), ElementsAre(0xDEADBEEF, 0xDEADBEEF, 0x00FF0000));

  // A blit with no buffer hides the window.
  cursor->output->blt(cursor->output, nullptr, EfiBltBufferToVideo, 0, 0, 0, 0, 1, 1, 0);
  EXPECT_FALSE(Window()->IsVisible());
}

TEST_F(CursorWindow, APartialBlitNeedsAPictureAndStartsAfreshWhenTheBoxChangedSize) {
  FrontEndRecorder front_end;
  // Before the window holds a picture a part has nothing to go into.
  ASSERT_EQ(SetUpCursorProtocol(), EFI_SUCCESS);
  ASSERT_EQ(cursor->Draw(0x0000FF00, 305, 205, 4, 4), EFI_SUCCESS);
  EXPECT_TRUE(GetMouseCursor()->GetPixels().empty());

  ASSERT_EQ(ToggleMouseCursor(), EFI_SUCCESS);
  ASSERT_EQ(cursor->Draw(0x0000FF00, 305, 205, 4, 4), EFI_SUCCESS);
  EXPECT_EQ(front_end.window_image_refreshes, 0);

  // The box grew: the part lands in a blank picture of the new size, and the front end redraws
  // its window's image.
  cursor->width = 40;
  ASSERT_EQ(cursor->Draw(0x000000FF, 330, 210, 4, 4), EFI_SUCCESS);
  EXPECT_EQ(front_end.window_image_refreshes, 1);
  EXPECT_EQ(GetMouseCursor()->GetImageWidth(), 40);
  EXPECT_THAT(cursor->Read(330, 210, 2, 1), Each(0x000000FFu));
  EXPECT_THAT(cursor->Read(305, 205, 2, 1), Each(0u));
}

TEST_F(CursorWindow, TheFrameDragsTheWindowWhichReturnsInsideTheScreen) {
  ASSERT_EQ(ToggleMouseCursor(), EFI_SUCCESS);
  Pass();
  // A press on the picture is not a drag.
  MovePointer(310, 215);
  Pass();
  PressLeft();
  Pass();
  MovePointer(400, 300);
  Pass();
  ReleaseLeft();
  Pass();
  EXPECT_EQ(Window()->GetScreenX(), 298);

  // By the title band, past the right edge of the screen.
  MovePointer(310, 196);
  Pass();
  PressLeft();
  Pass();
  EXPECT_TRUE(IsPointerHeldOnCursorWindow());
  MovePointer(700, 250);
  Pass();
  // While the frame is dragged the box passes nothing to the protocol.
  EXPECT_FALSE(HitTestMouseCursor(310, 215));
  EXPECT_EQ(cursor->pointer, nullptr);
  MovePointer(1020, 300);
  Pass();
  ReleaseLeft();
  Pass();
  EXPECT_FALSE(IsPointerHeldOnCursorWindow());
  EXPECT_EQ(Window()->GetScreenX(), static_cast<int32_t>(kScreenWidth) - 24);
  EXPECT_EQ(Window()->GetScreenY(), 194 + 104);
  EXPECT_EQ(cursor->left, static_cast<int32_t>(kScreenWidth) - 24 + 2);
  EXPECT_EQ(cursor->top, 194 + 104 + 6);
}

}  // namespace
