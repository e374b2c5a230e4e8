// What a page costs to draw: a full repaint of 40 rows of text, as on a setup page, a focus move
// between two rows, and a pointer move; and a key's focus move on a page of 20 rows against one
// of 500, which should cost about the same.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "gui/framework/application.h"
#include "gui/framework/element.h"
#include "gui/framework/line_navigation.h"
#include "gui/framework/ref_ptr.h"
#include "gui/framework/text_element.h"
#include "gui/framework/view.h"
#include "tests/gui/gui_stage.h"
#include "uefi/simple_text.h"

namespace {

constexpr int kRows = 40;
constexpr int kShortPageRows = 20;
constexpr int kLongPageRows = 500;
constexpr int32_t kRowHeight = 18;
constexpr int32_t kRowWidth = 900;
constexpr int32_t kRowLeft = 60;
constexpr uint32_t kRowColour = 0xFF101828;
constexpr uint32_t kFocusColour = 0xFF1CECFE;
constexpr uint32_t kTextColour = 0xFFFFFFFF;
constexpr float kTextSize = 14;
constexpr int32_t kTextInset = 8;
constexpr char16_t kRowText[] = u"Fast Boot                                    [Disabled]";

// Counts the focus moves, so that a benchmark can tell that its keys moved the focus.
uint64_t gFocusIns = 0;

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
  void OnFocusIn() override {
    ++gFocusIns;
    GetView()->SetBackgroundColor(kFocusColour);
  }
  void OnFocusOut() override { GetView()->SetBackgroundColor(kRowColour); }

 private:
  CTextElement* text_ = nullptr;  // held by its view, a child of the row's
};

// A column of rows that Up and Down walk, as a page's body does.
class Column final : public CElement {
 public:
  Column(CView* parent, int rows) : CElement(parent) {
    GetView()->SetWidth(GuiStage::kScreenWidth);
    GetView()->SetHeight(rows * kRowHeight);
    for (int i = 0; i < rows; ++i) {
      CRef<Row> row = CRef<Row>::Adopt(new Row(GetView(), i));
      rows_.push_back(row->GetView());
    }
  }
  // Shows the column alone, with its rows as the focus list and its first row focused.
  void Show(Column* other) {
    other->GetView()->SetVisible(false);
    GetView()->SetVisible(true);
    CApplication* application = CApplication::GetInstance();
    application->ClearFocusLists();
    for (CView* row : rows_) application->RegisterFocusable(row, true);
    focused_ = 0;
    application->SetFocusView(rows_[0]);
  }
  bool HandleKey(uint32_t action) override {
    const LINE_STEP step = LineStepOf(action);
    size_t next = focused_;
    if (step == LINE_STEP::kForward && focused_ + 1 < rows_.size()) ++next;
    if (step == LINE_STEP::kBack && focused_ > 0) --next;
    if (next == focused_) return false;
    focused_ = next;
    CApplication::GetInstance()->SetFocusView(rows_[next]);
    return true;
  }

 private:
  std::vector<CView*> rows_;
  size_t focused_ = 0;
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
    short_page_ = CRef<Column>::Adopt(new Column(stage_.ContentRoot(), kShortPageRows)).get();
    long_page_ = CRef<Column>::Adopt(new Column(stage_.ContentRoot(), kLongPageRows)).get();
    short_page_->GetView()->SetVisible(false);
    long_page_->GetView()->SetVisible(false);
    stage_.Pass();
  }
  GuiStage& stage() { return stage_; }
  CView* row(int index) { return rows_[index]; }
  Row* row_element(int index) { return row_elements_[index]; }
  // Shows the column of `rows` rows over the page.
  void ShowColumn(int rows) {
    if (rows == kShortPageRows) {
      short_page_->Show(long_page_);
    } else {
      long_page_->Show(short_page_);
    }
    stage_.Pass();
  }

 private:
  FakeFirmware firmware_;
  GuiStage stage_;
  std::vector<CView*> rows_;
  std::vector<Row*> row_elements_;
  Column* short_page_ = nullptr;  // held by their views, children of the content root
  Column* long_page_ = nullptr;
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

// Down, then Up, on a page of `range(0)` rows: each pass moves the focus by one row.
void BM_KeyFocusMoveOnPage(benchmark::State& state) {
  Page& page = ThePage();
  page.ShowColumn(static_cast<int>(state.range(0)));
  bool down = true;
  const uint64_t focus_ins = gFocusIns;
  for (auto _ : state) {
    page.stage().Press(down ? SCAN_DOWN : SCAN_UP);
    page.stage().Pass();
    down = !down;
  }
  if (gFocusIns - focus_ins != static_cast<uint64_t>(state.iterations()))
    state.SkipWithError("a key left the focus");
}
BENCHMARK(BM_KeyFocusMoveOnPage)->Arg(kShortPageRows)->Arg(kLongPageRows);

}  // namespace
