// What the framework costs on a real page: a full repaint of the QX page, as setup shows it over
// the board's forms and artwork at 1024 x 768, against Skia alone drawing the same images and
// texts at the same places into a screen-sized bitmap and copying it to the screen. The page lives
// only while setup runs, so the benchmarks run from inside setup's loop, once its first page is
// drawn.
#include <benchmark/benchmark.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "frontend/node_widgets.h"
#include "frontend/pages/qx_page.h"
#include "frontend/window_stack.h"
#include "gui/framework/application.h"
#include "gui/framework/font_table.h"
#include "gui/framework/loop_phase_handler.h"
#include "gui/framework/root_element.h"
#include "gui/framework/text_element.h"
#include "gui/framework/view.h"
#include "include/core/SkBitmap.h"
#include "include/core/SkCanvas.h"
#include "include/core/SkFont.h"
#include "include/core/SkFontMetrics.h"
#include "include/core/SkImage.h"
#include "include/core/SkPaint.h"
#include "reference-board/drivers/images/image_archive.h"
#include "reference-board/drivers/images/image_provider.h"
#include "tests/frontend/support/board_scenario.h"
#include "uefi/graphics_output.h"
#include "uefi/image_provider.h"

namespace {

// The colour under every page, as the screen's base.
constexpr SkColor kScreenBase = 0xFF000000;

// One image of the page: its picture and where the page shows it.
struct SHOWN_IMAGE {
  sk_sp<SkImage> image;
  SkRect destination;
};

// One line of text of the page, at its baseline.
struct SHOWN_LINE {
  std::u16string text;
  SkFont font;
  SkColor colour;
  SkScalar x;
  SkScalar baseline;
};

struct SHOWN_PAGE {
  std::vector<SHOWN_IMAGE> images;
  std::vector<SHOWN_LINE> lines;
};

void CollectText(const CView& view, const CTextElement& text, SHOWN_PAGE* page) {
  const std::u16string& shown = text.GetShownText();
  if (shown.empty()) return;
  SkFont font(GetTypefaceForFont(text.GetTypeface()), text.GetTextSize());
  SkFontMetrics metrics;
  font.getMetrics(&metrics);
  const SkScalar left = static_cast<SkScalar>(view.GetScreenX() + text.GetPaddingX());
  const SkScalar top = static_cast<SkScalar>(view.GetScreenY() + text.GetPaddingY());
  for (const TEXT_LINE& line : text.GetLines()) {
    if (line.end <= line.start || line.end > shown.size()) continue;
    page->lines.push_back({shown.substr(line.start, line.end - line.start), font, text.GetColor(),
                           left, top + static_cast<SkScalar>(line.bottom) - metrics.fDescent});
  }
}

// The images and texts of every visible view, in drawing order.
void CollectShown(const CView& view, SHOWN_PAGE* page) {
  if (!view.IsVisible()) return;
  if (view.GetDrawImage() && !view.GetImage().drawsNothing()) {
    page->images.push_back(
        {view.GetImage().asImage(), SkRect::MakeXYWH(view.GetScreenX(), view.GetScreenY(),
                                                     view.GetWidth(), view.GetHeight())});
  }
  const CElement* delegate = view.GetDelegate();
  if (delegate != nullptr && delegate->IsKindOf(CTextElement::kClassInfo)) {
    CollectText(view, *static_cast<const CTextElement*>(delegate), page);
  }
  for (const CView* child = view.GetFirstChild(); child != nullptr;
       child = child->GetNextSibling()) {
    CollectShown(*child, page);
  }
}

void InvalidateTree(CView* view) {
  if (!view->IsVisible()) return;
  view->Invalidate();
  for (CView* child = view->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
    InvalidateTree(child);
  }
}

CView* ScreenView() { return CRootElement::GetInstance()->GetScreenView(); }

// Setup over the reference board, opened on its QX page, with the board's image set served as
// its image provider serves it.
class QxPageRun final : public BoardScenario {
 public:
  EFI_GRAPHICS_OUTPUT_PROTOCOL* Screen() { return screen_.Protocol(); }
  bool Run(std::function<void()> on_page) {
    SetUpBoard(/*qx_mode=*/true);
    if (HasFailure()) return false;
    std::ifstream file(FOYER_BOARD_IMAGES, std::ios::binary);
    images_.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    archive_ = ImageArchive::Parse(ByteSpan(images_));
    if (!archive_.has_value()) return false;
    provider_.emplace(*archive_);
    firmware().protocols().InstallPlatformProtocol(nullptr, kImageProviderProtocolGuid,
                                                   provider_->Protocol());
    RunSetup({[&] {
      if (ShownWindow() == gQxPageRoot) on_page();
    }});
    return !HasFailure();
  }

 private:
  void TestBody() override {}

  std::vector<uint8_t> images_;
  std::optional<ImageArchive> archive_;
  std::optional<ImageProvider> provider_;
};

QxPageRun* gRun = nullptr;

// Every view of the page drawn into its layer again, the screen composed and copied out. The
// windows that setup keeps built under the page are left as they are, as a page's repaint does.
void BM_QxPageFullRepaint(benchmark::State& state) {
  CApplication* application = CApplication::GetInstance();
  CView* page = NodeView(gQxPageRoot);
  if (page == nullptr) {
    state.SkipWithError("the QX page has no view");
    return;
  }
  for (auto _ : state) {
    InvalidateTree(page);
    application->BroadcastLoopPhase(kLoopPhaseRender);
    application->BroadcastLoopPhase(kLoopPhasePaint);
  }
}
// The two are compared as a ratio on a machine that other work loads: medians of repetitions.
constexpr int kRepetitions = 7;
BENCHMARK(BM_QxPageFullRepaint)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);

// The page's images and texts drawn by Skia alone, then copied to the screen in one Blt.
void BM_QxPageBareSkiaDraw(benchmark::State& state) {
  SHOWN_PAGE page;
  if (const CView* view = NodeView(gQxPageRoot)) CollectShown(*view, &page);
  if (page.lines.empty()) {
    state.SkipWithError("the QX page shows no text");
    return;
  }
  const int32_t width = ScreenView()->GetWidth();
  const int32_t height = ScreenView()->GetHeight();
  SkBitmap bitmap;
  bitmap.allocN32Pixels(width, height);
  SkCanvas canvas(bitmap);
  EFI_GRAPHICS_OUTPUT_PROTOCOL* screen = gRun->Screen();
  for (auto _ : state) {
    canvas.clear(kScreenBase);
    for (const SHOWN_IMAGE& shown : page.images) {
      canvas.drawImageRect(shown.image, shown.destination, SkSamplingOptions());
    }
    SkPaint paint;
    for (const SHOWN_LINE& line : page.lines) {
      paint.setColor(line.colour);
      canvas.drawSimpleText(line.text.data(), line.text.size() * sizeof(char16_t),
                            SkTextEncoding::kUTF16, line.x, line.baseline, line.font, paint);
    }
    screen->blt(screen, static_cast<EFI_GRAPHICS_OUTPUT_BLT_PIXEL*>(bitmap.getPixels()),
                EfiBltBufferToVideo, 0, 0, 0, 0, width, height, bitmap.rowBytes());
  }
  state.counters["images"] = static_cast<double>(page.images.size());
  state.counters["lines"] = static_cast<double>(page.lines.size());
}
BENCHMARK(BM_QxPageBareSkiaDraw)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // The fixture lives as long as the process: the framework's singletons keep pointers into it.
  gRun = new QxPageRun();
  bool ran = false;
  const bool entered = gRun->Run([&] {
    benchmark::RunSpecifiedBenchmarks();
    ran = true;
  });
  benchmark::Shutdown();
  return entered && ran ? 0 : 1;
}
