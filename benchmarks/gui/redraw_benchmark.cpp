// What a page costs to draw: a full repaint of 40 rows of text, as on a setup page, a focus move
// between two rows, and a pointer move.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "gui/framework/application.h"
#include "gui/framework/element.h"
#include "gui/framework/ref_ptr.h"
#include "gui/framework/text_element.h"
#include "gui/framework/view.h"
#include "tests/gui/gui_stage.h"

namespace {

constexpr int kRows = 40;
constexpr int32_t kRowHeight = 18;
constexpr int32_t kRowWidth = 900;
constexpr int32_t kRowLeft = 60;
constexpr uint32_t kRowColour = 0xFF101828;
constexpr uint32_t kFocusColour = 0xFF1CECFE;
constexpr uint32_t kTextColour = 0xFFFFFFFF;
constexpr float kTextSize = 14;
constexpr int32_t kTextInset = 8;
constexpr char16_t kRowText[] = u"Fast Boot                                    [Disabled]";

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
    CRef<CTextElement> text = CRef<CTextElement>::Adopt(new CTextElement(GetView()));
    text->GetView()->SetPosition(kTextInset, 0);
    text->GetView()->SetWidth(kRowWidth - 2 * kTextInset);
    text->GetView()->SetHeight(kRowHeight - 1);
    text->SetTextSize(kTextSize);
    text->SetColor(kTextColour);
    text->SetText(kRowText);
    text_ = text.get();
  }
  // Invalidates the row and its text, as a page does when it is drawn afresh.
  void Invalidate() {
    GetView()->Invalidate();
    text_->GetView()->Invalidate();
  }
  void OnFocusIn() override { GetView()->SetBackgroundColor(kFocusColour); }
  void OnFocusOut() override { GetView()->SetBackgroundColor(kRowColour); }

 private:
  CTextElement* text_ = nullptr;  // held by its view, a child of the row's
};

class Page {
 public:
  Page() {
    stage_.Start(&firmware_);
    for (int i = 0; i < kRows; ++i) {
      CRef<Row> row = CRef<Row>::Adopt(new Row(stage_.ContentRoot(), i));
      rows_.push_back(row->GetView());
      row_elements_.push_back(row.get());
      CApplication::GetInstance()->RegisterFocusable(row->GetView(), true);
    }
    stage_.Pass();
  }
  GuiStage& stage() { return stage_; }
  CView* row(int index) { return rows_[index]; }
  Row* row_element(int index) { return row_elements_[index]; }

 private:
  FakeFirmware firmware_;
  GuiStage stage_;
  std::vector<CView*> rows_;
  std::vector<Row*> row_elements_;
};

// One page for the whole run: the framework's singletons live as long as the driver.
Page& ThePage() {
  static Page* page = new Page();
  return *page;
}

void BM_FullRepaintOfFortyRows(benchmark::State& state) {
  Page& page = ThePage();
  for (auto _ : state) {
    for (int i = 0; i < kRows; ++i) page.row_element(i)->Invalidate();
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
