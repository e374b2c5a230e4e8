#include "frontend/tools/fan_profile_chart.h"

#include <cstring>

#include "frontend/pages/qx_page.h"
#include "frontend/tools/fan_graph_scale.h"
#include "frontend/tools/fan_tables.h"
#include "gui/widgets/line_graph.h"

namespace {

constexpr uint32_t kChartWidth = 236;
constexpr uint32_t kChartHeight = 143;
constexpr uint16_t kCurveDrawing = 1;
constexpr uint16_t kPercentScale = 100;

// The chart draws the curve of the table's mode, on a scale of 100.
const LINE_GRAPH_RECORD kChartRange = {
    .curve_mode = kCurveDrawing, .full_scale = kPercentScale, .rest = {0, kPercentScale, 0, 0}};
static_assert(sizeof(FAN_TABLE) == sizeof(LINE_GRAPH_CURVE_BLOCK));

// The copy the chart's attributes point to; the chart widget keeps its own.
FAN_TABLE gChartTable = {};

void ScaleActiveCpuTable() {
  gChartTable = gActiveFanTables[0];
  for (FAN_CURVE& curve : gChartTable.curves) ScaleCurveToGraph(&curve, kChartWidth, kChartHeight);
}

bool HasAttribute(const ITEM_NODE* node, uint32_t key) {
  for (const ATTRIBUTE_NODE* at = node->attributes; at != nullptr; at = at->next) {
    if (at->key == key) return true;
  }
  return false;
}

// Puts a pointer-valued attribute in front of the node's list, where the widget reads it.
void SetPointerAttribute(ITEM_NODE* node, uint32_t key, const void* pointer) {
  if (HasAttribute(node, key)) return;
  ATTRIBUTE_NODE* extra = nullptr;
  const auto address = reinterpret_cast<uint64_t>(pointer);
  if (!AppendAttributeNode(&extra, key, sizeof(address), &address)) return;
  extra->next = node->attributes;
  node->attributes = extra;
}

void ShowChartTable(ITEM_NODE* chart) {
  if (chart == nullptr || chart->widget == nullptr) return;
  LINE_GRAPH_CURVE_BLOCK block;
  std::memcpy(&block, &gChartTable, sizeof(block));
  static_cast<CLineGraph*>(chart->widget)->SetCurveBlock(block);
}

}  // namespace

void DrawFanProfileChart(ITEM_NODE* chart) {
  if (chart == nullptr) return;
  ScaleActiveCpuTable();
  SetPointerAttribute(chart, kAttrGraphRecord, &kChartRange);
  SetPointerAttribute(chart, kAttrCurveTable, &gChartTable);
  ShowChartTable(chart);
}

void RedrawFanProfileChart() {
  ScaleActiveCpuTable();
  ShowChartTable(FindNodeByOwnId(gQxPageRoot, kQxFanChart));
}
