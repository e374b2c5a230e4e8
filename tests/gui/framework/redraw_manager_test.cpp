// The dirty list, the layers, the blur and the screen copy.
#include <vector>

#include "gmock/gmock.h"
#include "gui/framework/application.h"
#include "gui/framework/loop_phase_handler.h"
#include "gui/framework/redraw_manager.h"
#include "gui/framework/ref_ptr.h"
#include "gui/framework/view.h"
#include "gui/render/box_blur.h"
#include "gui/render/layer.h"
#include "gui/render/screen_surface.h"
#include "tests/gui/gui_scenario.h"
#include "tests/gui/probe_element.h"

namespace {

constexpr uint32_t kGreen = 0xFF00FF00;

class DirtyList : public GuiScenario {
 protected:
  CView* Block(int32_t x, int32_t y, int32_t width, int32_t height) {
    CRef<ProbeElement> probe =
        CRef<ProbeElement>::Adopt(new ProbeElement(ContentRoot(), x, y, 10, kGreen));
    probe->GetView()->SetWidth(width);
    probe->GetView()->SetHeight(height);
    Pass();
    return probe->GetView();
  }
  std::vector<SkRect> Rects() const {
    std::vector<SkRect> rects;
    CRedrawManager* manager = CRedrawManager::GetInstance();
    for (int i = 0; i < manager->GetDirtyCount(); ++i) rects.push_back(manager->GetDirtyRect(i));
    return rects;
  }
};

TEST_F(DirtyList, ARectangleOverlappingTwoJoinsThemAndLeavesAnEmptyEntry) {
  CView* a = Block(10, 10, 50, 50);
  CView* c = Block(100, 10, 50, 50);
  CView* b = Block(40, 20, 80, 20);
  a->Repaint();
  c->Repaint();
  b->Repaint();
  EXPECT_THAT(Rects(), ::testing::ElementsAre(SkRect::MakeLTRB(10, 10, 150, 60), SkRect()));
}

TEST_F(DirtyList, RectanglesThatShareAnEdgeStaySeparate) {
  CView* left = Block(10, 10, 50, 50);
  CView* right = Block(60, 10, 50, 50);
  left->Repaint();
  right->Repaint();
  EXPECT_EQ(Rects().size(), 2u);
}

TEST_F(DirtyList, AViewOffTheScreenAddsNothingAndAsksForNoPaint) {
  CView* away = Block(2000, 10, 50, 50);
  ClearBlits();
  away->Repaint();
  EXPECT_TRUE(Rects().empty());
  Pass();
  EXPECT_TRUE(Blits().empty());
}

TEST_F(DirtyList, ShadowAndRotationWidenTheRectangle) {
  CView* shadowed = Block(100, 100, 50, 50);
  shadowed->SetShadowSize(8);
  shadowed->SetShadow(true);
  Pass();
  shadowed->Repaint();
  EXPECT_THAT(Rects(), ::testing::ElementsAre(SkRect::MakeLTRB(92, 92, 158, 158)));
  Pass();

  CView* turned = Block(300, 300, 100, 100);
  turned->SetPivotX(50);
  turned->SetPivotY(50);
  turned->SetRotation(45);
  Pass();
  turned->Repaint();
  ASSERT_EQ(Rects().size(), 1u);
  // The diagonal of the 100-pixel square is 141 pixels, about the same centre.
  EXPECT_LE(Rects()[0].left(), 350 - 70.7f);
  EXPECT_GE(Rects()[0].right(), 350 + 70.7f);
  EXPECT_TRUE(ScreenEqualsFullRepaint());
}

TEST_F(DirtyList, TheRedrawManagerTakesItsLoopPhasesOnce) {
  auto free_slots = [] {
    class Nothing final : public CLoopPhaseHandler {
     public:
      void OnLoopPhase(uint32_t, uint32_t) override {}
    };
    static Nothing nothing;
    int free = 0;
    // Each probe takes a slot for good; counting them once before and once after is enough.
    while (CApplication::GetInstance()->AddLoopPhaseHandler(&nothing, 99, 0) >= 0) ++free;
    return free;
  };
  CRedrawManager::GetInstance()->SetUp(ScreenView(), CursorView(), nullptr);
  CRedrawManager::GetInstance()->SetUp(ScreenView(), CursorView(), nullptr);
  // Render and paint, nothing else: every other slot is still free.
  EXPECT_EQ(free_slots(), kLoopPhaseSlots - 2);
}

TEST_F(DirtyList, ABlurBehindADialogMatchesAFullRepaint) {
  Block(0, 0, 300, 300);
  CView* dialog = Block(100, 100, 200, 100);
  dialog->SetBlurBehind(true);
  Pass();
  CView* under = Block(400, 400, 30, 30);
  under->SetBackgroundColor(0xFF123456);
  EXPECT_TRUE(ScreenEqualsFullRepaint());
}

// Once nothing blurs any more, the screen shows the picture without the blur again, whether the
// dialog went away or only its blur did.
TEST_F(DirtyList, TheBlurGoesWithTheDialogThatAskedForIt) {
  Block(0, 0, 300, 300);
  for (const bool hide : {true, false}) {
    SCOPED_TRACE(hide ? "dialog hidden" : "blur turned off");
    CView* dialog = Block(100, 100, 200, 100);
    dialog->SetBlurBehind(true);
    Pass();
    if (hide) {
      dialog->SetVisible(false);
    } else {
      dialog->SetBlurBehind(false);
    }
    Pass();
    EXPECT_TRUE(ScreenEqualsFullRepaint());
  }
}

// The dial's needle turns over the dial: a change under a turned view, or of the turned view
// itself, leaves the same pixels as a full repaint, anti-aliased edges included.
TEST_F(DirtyList, ATurnedViewRepaintsInPartAsInFull) {
  struct TURN {
    SkIRect under, turned;
    int32_t pivot_x, pivot_y, degrees;
  };
  const TURN turns[] = {
      {SkIRect::MakeXYWH(205, 353, 140, 140), SkIRect::MakeXYWH(240, 383, 140, 85), 115, 44, 60},
      {SkIRect::MakeXYWH(184, 220, 75, 75), SkIRect::MakeXYWH(203, 189, 43, 40), 10, 27, 60},
      {SkIRect::MakeXYWH(500, 200, 120, 120), SkIRect::MakeXYWH(530, 150, 40, 160), 20, 80, 45}};
  for (const TURN& turn : turns) {
    SCOPED_TRACE(turn.degrees);
    CView* under = Block(turn.under.x(), turn.under.y(), turn.under.width(), turn.under.height());
    CView* turned =
        Block(turn.turned.x(), turn.turned.y(), turn.turned.width(), turn.turned.height());
    turned->SetBackgroundColor(0xFFFF8000);
    turned->SetPivotX(turn.pivot_x);
    turned->SetPivotY(turn.pivot_y);
    turned->SetRotation(turn.degrees);
    Pass();
    ASSERT_TRUE(ScreenEqualsFullRepaint());
    under->SetBackgroundColor(0xFF2040C0);
    Pass();
    EXPECT_TRUE(ScreenEqualsFullRepaint());
    turned->SetBackgroundColor(0xFFC0C0C0);
    Pass();
    EXPECT_TRUE(ScreenEqualsFullRepaint());
    under->SetVisible(false);
    turned->SetVisible(false);
  }
}

// A layer that drew nothing is left out of the composition, unless a colour matrix can make its
// transparent pixels show.
TEST_F(DirtyList, ABlankLayerShowsNothingUnlessAColourMatrixGivesItColour) {
  Block(200, 200, 100, 100);
  CView* blank = new CView(ContentRoot());  // held by its parent
  blank->SetPosition(210, 210);
  blank->SetWidth(50);
  blank->SetHeight(50);
  blank->SetHasDrawing(true);
  Pass();
  EXPECT_EQ(blank->GetLayer(), nullptr) << "a view that draws nothing keeps no layer";
  EXPECT_EQ(Pixel(230, 230), 0x00FF00u);
  EXPECT_TRUE(ScreenEqualsFullRepaint());

  // Red and full alpha from nothing: only the offsets of red and alpha are set.
  float red[kColorMatrixSize] = {};
  red[4] = 1;
  red[19] = 1;
  blank->SetColorMatrix(red);
  blank->SetColorMatrixEnabled(true);
  Pass();
  EXPECT_EQ(Pixel(230, 230), 0xFF0000u);
}

TEST_F(DirtyList, TheScreenCanBeSavedAndRestored) {
  CView* block = Block(10, 10, 100, 100);
  CScreenSurface::GetInstance()->SaveScreen();
  block->SetBackgroundColor(0xFF0000FF);
  Pass();
  ASSERT_EQ(Pixel(50, 50), 0x0000FFu);
  CScreenSurface::GetInstance()->RestoreScreen();
  EXPECT_EQ(Pixel(50, 50), 0x00FF00u);
}

TEST(Layer, RefusesSizesThatAreNotPositiveOrTooLarge) {
  EXPECT_EQ(CLayer::Create(0, 10, false), nullptr);
  EXPECT_EQ(CLayer::Create(10, -1, false), nullptr);
  EXPECT_EQ(CLayer::Create(1 << 30, 1 << 30, false), nullptr);
  const uint64_t before = gLayerMemoryBytes;
  {
    std::unique_ptr<CLayer> layer = CLayer::Create(20, 10, false);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(gLayerMemoryBytes, before + 20 * 10 * 4);
    EXPECT_EQ(layer->GetPixels()[0], 0u);  // transparent
  }
  EXPECT_EQ(gLayerMemoryBytes, before);
}

TEST(BoxBlur, LeavesASingleColourOpaque) {
  std::vector<uint32_t> pixels(37 * 23, 0x80336699);
  ASSERT_TRUE(BoxBlurBitmap(pixels.data(), 37, 23));
  for (uint32_t pixel : pixels) ASSERT_EQ(pixel, 0xFF336699u);
}

TEST(BoxBlur, AveragesTwentyOneNeighboursAndRefusesBadSizes) {
  std::vector<uint32_t> row(64, 0xFF000000);
  row[32] = 0xFF00FF00 | 210;  // blue 210, green 255
  ASSERT_TRUE(BoxBlurBitmap(row.data(), 64, 1));
  EXPECT_EQ(row[32] & 0xFF, 10u);         // 210 / 21
  EXPECT_EQ((row[42] >> 8) & 0xFF, 12u);  // 255 / 21, still inside the window
  EXPECT_EQ(row[43] & 0xFF, 0u);          // outside it
  EXPECT_FALSE(BoxBlurBitmap(row.data(), 0, 1));
  EXPECT_FALSE(BoxBlurBitmap(row.data(), -64, 1));
}

}  // namespace
