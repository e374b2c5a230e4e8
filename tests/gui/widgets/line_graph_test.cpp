// The rule and the graph as they show on the tuning page: a separator is a 2-pixel line
// whatever its height, and a graph draws its history or its curve only when it has what it
// needs to, never a stray line from a missing record or a full scale of 0.
#include <cstdint>
#include <vector>

#include "gtest/gtest.h"
#include "gui/framework/ref_ptr.h"
#include "gui/framework/view.h"
#include "gui/widgets/line_graph.h"
#include "gui/widgets/separator_line.h"
#include "tests/gui/widgets/widget_fixture.h"

namespace {

constexpr int32_t kGraphWidth = 120;
constexpr int32_t kGraphHeight = 80;
constexpr uint32_t kRgb = 0xFFFFFF;
constexpr uint32_t kCurveAttr = 361;
constexpr uint32_t kRecordAttr = 387;

class Graphs : public WidgetScenario {
 protected:
  // A row whose value is the address of a record the front end keeps.
  static LAYOUT_ROW PointerRow(uint32_t key, const void* address) {
    LAYOUT_ROW row = {kViewId, key, {}};
    const auto value = reinterpret_cast<uint64_t>(address);
    for (size_t i = 0; i < sizeof(value); ++i)
      row.value[i] = static_cast<uint8_t>(value >> (8 * i));
    return row;
  }
  void TearDown() override {
    widgets_.clear();
    WidgetScenario::TearDown();
  }
  template <typename T>
  T* Make(int32_t x, int32_t y, int32_t width, int32_t height, std::vector<LAYOUT_ROW> rows) {
    CRef<T> widget = CRef<T>::Adopt(new T(ContentRoot()));
    widget->GetView()->SetPosition(x, y);
    rows.insert(rows.begin(), LayoutRow(kViewId, kAttrHeight, height));
    rows.insert(rows.begin(), LayoutRow(kViewId, kAttrWidth, width));
    Bind(widget.get(), rows);
    widget->SetState(kWidgetNormal);
    widgets_.emplace_back(widget.get());
    return widget.get();
  }
  // Pixels of the rectangle that differ from the screen's background.
  int Lit(int32_t x, int32_t y, int32_t width, int32_t height) const {
    const uint32_t background = Pixel(0, GuiStage::kScreenHeight - 1) & kRgb;
    int lit = 0;
    for (int32_t row = y; row < y + height; ++row) {
      for (int32_t column = x; column < x + width; ++column) {
        if ((Pixel(column, row) & kRgb) != background) ++lit;
      }
    }
    return lit;
  }

 private:
  std::vector<CRef<CWidget>> widgets_;
};

struct GRAPH_CASE {
  const char* name;
  bool curve;
  uint16_t full_scale;
  uint32_t selector;
  bool with_record;
  bool draws;
};

TEST_F(Graphs, AGraphDrawsOnlyWithARecordAFullScaleAndAKnownCurve) {
  const GRAPH_CASE cases[] = {
      {"history", false, 100, 0, true, true},
      {"history at full scale 0", false, 0, 0, true, false},
      {"no record", false, 100, 0, false, false},
      {"curve", true, 0, 1, true, true},
      {"curve with selector 5", true, 0, 5, true, false},
  };
  std::vector<LINE_GRAPH_RECORD> records(std::size(cases));
  std::vector<LINE_GRAPH_CURVE_BLOCK> curves(std::size(cases));
  std::vector<CLineGraph*> graphs;
  int32_t x = 20;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const GRAPH_CASE& test = cases[i];
    records[i] = {.curve_mode = static_cast<uint16_t>(test.curve ? 1 : 0),
                  .full_scale = test.full_scale};
    curves[i] = {};
    curves[i].selector = test.selector;
    for (auto& set : curves[i].sets) {
      for (int p = 0; p < kCurvePoints; ++p) {
        set.x[p] = 10 + 20 * p;
        set.y[p] = kGraphHeight - 10 - 12 * p;
      }
    }
    std::vector<LAYOUT_ROW> rows = {PointerRow(kCurveAttr, &curves[i])};
    rows.push_back(PointerRow(kRecordAttr, test.with_record ? &records[i] : nullptr));
    CLineGraph* graph = Make<CLineGraph>(x, 100, kGraphWidth, kGraphHeight, rows);
    EXPECT_EQ(graph->GetSampleCount(), static_cast<size_t>(kGraphWidth)) << test.name;
    for (int s = 0; s < kGraphWidth; ++s) graph->AddSample(static_cast<uint16_t>(20 + s / 3));
    graphs.push_back(graph);
    x += kGraphWidth + 20;
  }
  Picture("line_graphs");
  x = 20;
  for (const GRAPH_CASE& test : cases) {
    EXPECT_EQ(Lit(x, 100, kGraphWidth, kGraphHeight) > 0, test.draws) << test.name;
    x += kGraphWidth + 20;
  }
}

// A history with one reading is a level line across the graph, not a tick at its right end
// rising from a bottom edge of zeros.
TEST_F(Graphs, TheFirstSampleDrawsALevelLineAcrossTheHistory) {
  LINE_GRAPH_RECORD record = {.curve_mode = 0, .full_scale = 100};
  CLineGraph* graph =
      Make<CLineGraph>(20, 100, kGraphWidth, kGraphHeight, {PointerRow(kRecordAttr, &record)});
  graph->AddSample(50);
  Picture("line_graph_first_sample");
  EXPECT_GT(Lit(20, 100, kGraphWidth / 4, kGraphHeight), 0);
  graph->AddSample(75);
  Pass();
  // The level line goes on; the new reading rises only at the end.
  EXPECT_GT(Lit(20, 100 + kGraphHeight / 2 - 1, kGraphWidth / 4, 3), 0);
  EXPECT_EQ(Lit(20, 100, kGraphWidth / 4, kGraphHeight / 2 - 2), 0);
}

TEST_F(Graphs, ASeparatorIsATwoPixelLineThroughItsMiddle) {
  for (int32_t height : {4, 11, 40}) {
    CSeparatorLine* line = Make<CSeparatorLine>(100, 300, 200, height, {});
    Pass();
    EXPECT_EQ(line->GetLineView()->GetHeight(), kSeparatorLineThickness) << height;
    EXPECT_EQ(line->GetLineView()->GetY(), height / 2) << height;
    EXPECT_EQ(Lit(100, 300 + height / 2, 200, kSeparatorLineThickness),
              200 * kSeparatorLineThickness)
        << height;
    line->GetView()->GetParent()->RemoveChild(line->GetView());
    Pass();
  }
}

}  // namespace
