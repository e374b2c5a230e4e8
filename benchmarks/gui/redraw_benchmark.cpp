// What a page costs to draw: a full repaint of 40 rows, a focus move between two rows, and a
// pointer move. The rows are plain coloured views until the text element exists; then they become
// 40 rows of text, as on a setup page.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "gui/framework/application.h"
#include "gui/framework/element.h"
#include "gui/framework/ref_ptr.h"
#include "gui/framework/view.h"
#include "tests/gui/gui_stage.h"

namespace {

constexpr int kRows = 40;
constexpr int32_t kRowHeight = 18;
constexpr int32_t kRowWidth = 900;
constexpr int32_t kRowLeft = 60;
constexpr uint32_t kRowColour = 0xFF101828;
constexpr uint32_t kFocusColour = 0xFF1CECFE;

// A row that lights up while it has the focus.
class Row final : public CElement {
 public:
  Row(CView* parent, int index) : CElement(parent) {
    GetView()->SetPosition(kRowLeft, index * kRowHeight);
    GetView()->SetWidth(kRowWidth);
    GetView()->SetHeight(kRowHeight - 1);
    GetView()->SetBackgroundColor(kRowColour);
    GetView()->SetFocusable(true);
    GetView()->SetEnabled(true);
  }
  void OnFocusIn() override { GetView()->SetBackgroundColor(kFocusColour); }
  void OnFocusOut() override { GetView()->SetBackgroundColor(kRowColour); }
};

class Page {
 public:
  Page() {
    stage_.Start(&firmware_);
    for (int i = 0; i < kRows; ++i) {
      CRef<Row> row = CRef<Row>::Adopt(new Row(stage_.ContentRoot(), i));
      rows_.push_back(row->GetView());
      CApplication::GetInstance()->RegisterFocusable(row->GetView(), true);
    }
    stage_.Pass();
  }
  GuiStage& stage() { return stage_; }
  CView* row(int index) { return rows_[index]; }

 private:
  FakeFirmware firmware_;
  GuiStage stage_;
  std::vector<CView*> rows_;
};

// One page for the whole run: the framework's singletons live as long as the driver.
Page& ThePage() {
  static Page* page = new Page();
  return *page;
}

void BM_FullRepaintOfFortyRows(benchmark::State& state) {
  Page& page = ThePage();
  for (auto _ : state) {
    for (int i = 0; i < kRows; ++i) page.row(i)->Invalidate();
    page.stage().Pass();
  }
}
BENCHMARK(BM_FullRepaintOfFortyRows);

void BM_FocusMove(benchmark::State& state) {
  Page& page = ThePage();
  int next = 0;
  for (auto _ : state) {
    CApplication::GetInstance()->SetFocusView(page.row(next));
    page.stage().Pass();
    next = (next + 1) % 2;
  }
}
BENCHMARK(BM_FocusMove);

void BM_CursorMove(benchmark::State& state) {
  Page& page = ThePage();
  int32_t x = 100;
  for (auto _ : state) {
    x = x == 100 ? 600 : 100;
    page.stage().MovePointer(x, 400);
    page.stage().Pass();
  }
}
BENCHMARK(BM_CursorMove);

}  // namespace
