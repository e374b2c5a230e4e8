#include "frontend/pages/hardware_monitor_panel.h"

#include <algorithm>
#include <iterator>

#include "browser/engine/hii_string.h"
#include "browser/lib/pool.h"
#include "frontend/front_end_state.h"
#include "frontend/hii_format.h"
#include "frontend/node_refresh.h"
#include "frontend/pages/advanced_mode.h"
#include "frontend/pages/setup_page_builder.h"
#include "frontend/pointer_device_source.h"
#include "frontend/string_tokens.h"
#include "frontend/tools/board_info.h"
#include "gui/framework/setup_value_text.h"

uint32_t gMonitorRefreshPosition = 0;
DashboardTextProvider gDashboardTextProvider = nullptr;

namespace {

// The values in refresh order: the dashboard's value index and the token that shows it.
struct MONITOR_REFRESH_ROW {
  uint32_t value_index;
  uint16_t label_token;
  uint16_t value_token;
};
constexpr MONITOR_REFRESH_ROW kRefreshRows[kMonitorRefreshRows] = {
    {2, kStrMonitorCpuFrequency, kStrMonitorCpuFrequencyValue},
    {6, kStrMonitorCpuTemperature, kStrMonitorCpuTemperatureValue},
    {3, kStrMonitorApuFrequency, kStrMonitorApuFrequencyValue},
    {5, kStrMonitorCoreVoltage, kStrMonitorCoreVoltageValue},
    {4, kStrMonitorRatio, kStrMonitorRatioValue},
    {9, kStrMonitorMemoryFrequency, kStrMonitorMemoryFrequencyValue},
    {10, kStrMonitorMemoryVoltage, kStrMonitorMemoryVoltageValue},
    {12, kStrMonitorMemoryCapacity, kStrMonitorMemoryCapacityValue},
    {15, kStrMonitor12V, kStrMonitor12VValue},
    {14, kStrMonitor5V, kStrMonitor5VValue},
    {13, kStrMonitor3V3, kStrMonitor3V3Value},
};

// Writes the board's text of one row into its value token; a value the board has no text for
// keeps its last one.
void ReadMonitorValue(const MONITOR_REFRESH_ROW& row) {
  if (gDashboardTextProvider == nullptr) return;
  if (const CHAR16* text = gDashboardTextProvider(row.value_index)) {
    FormatHiiString(gEngineHiiHandle, row.value_token, u"%s", text);
  }
}

}  // namespace

namespace {

// The panel's groups: a header token and its rows (label and value tokens) in order.
struct MONITOR_ROW {
  uint16_t label_token;
  uint16_t value_token;
};
struct MONITOR_GROUP {
  uint16_t header_token;
  const MONITOR_ROW* rows;
  uint32_t table_rows;
  // How many of the table's rows the board shows.
  uint64_t BOARD_INFO_PROVIDERS::*shown_rows;
};
constexpr MONITOR_ROW kCpuRows[] = {{kStrMonitorCpuFrequency, kStrMonitorCpuFrequencyValue},
                                    {kStrMonitorCpuTemperature, kStrMonitorCpuTemperatureValue},
                                    {kStrMonitorApuFrequency, kStrMonitorApuFrequencyValue},
                                    {kStrMonitorRatio, kStrMonitorRatioValue},
                                    {kStrMonitorCoreVoltage, kStrMonitorCoreVoltageValue}};
constexpr MONITOR_ROW kMemoryRows[] = {
    {kStrMonitorMemoryFrequency, kStrMonitorMemoryFrequencyValue},
    {kStrMonitorMemoryVoltage, kStrMonitorMemoryVoltageValue},
    {kStrMonitorMemoryCapacity, kStrMonitorMemoryCapacityValue}};
constexpr MONITOR_ROW kVoltageRows[] = {{kStrMonitor12V, kStrMonitor12VValue},
                                        {kStrMonitor5V, kStrMonitor5VValue},
                                        {kStrMonitor3V3, kStrMonitor3V3Value}};
constexpr MONITOR_GROUP kGroups[] = {
    {kStrMonitorCpu, kCpuRows, std::size(kCpuRows), &BOARD_INFO_PROVIDERS::monitor_cpu_rows},
    {kStrMonitorMemory, kMemoryRows, std::size(kMemoryRows),
     &BOARD_INFO_PROVIDERS::monitor_memory_rows},
    {kStrMonitorVoltage, kVoltageRows, std::size(kVoltageRows),
     &BOARD_INFO_PROVIDERS::monitor_voltage_rows},
};

// A node that shows a token of the driver's own package; null when out of memory.
ITEM_NODE* NewPanelNode(uint16_t token, int32_t view_id, int32_t type_code) {
  auto* data = static_cast<WINDOW_ITEM_DATA*>(AllocZeroedBuffer(sizeof(WINDOW_ITEM_DATA)));
  ITEM_NODE* node = NewSetupNode(token != 0 ? kCodeTokenLabel : 0, data, view_id, type_code);
  if (node == nullptr) {
    FreePoolBuffer(data);
    return nullptr;
  }
  data->token = token;
  node->record->kind = kItemWindow;
  if (token != 0) {
    node->value_type = kValueText;
    node->control_data_kind = 201;
  }
  return node;
}

}  // namespace

void BuildHardwareMonitorPanel() {
  gMonitorRefreshPosition = 0;
  ITEM_NODE* rows = FindNodeByOwnId(gMainPagesRoot, kFrameMonitorRows);
  if (rows == nullptr) return;
  bool first_group = true;
  for (const MONITOR_GROUP& group : kGroups) {
    if (!first_group) {
      if (ITEM_NODE* rule = NewPanelNode(0, kViewMonitorRule, kWidgetImage)) {
        AppendChildNode(rows, rule);
      }
    }
    first_group = false;
    ITEM_NODE* header = NewPanelNode(0, kViewMonitorHeader, kWidgetFlow);
    if (header == nullptr) return;
    AppendChildNode(rows, header);
    if (ITEM_NODE* title = NewPanelNode(group.header_token, kViewMonitorHeaderText, kWidgetLabel)) {
      AppendChildNode(header, title);
    }
    const auto row_count = static_cast<uint32_t>(
        std::min<uint64_t>(gBoardInfoProviders.*group.shown_rows, group.table_rows));
    for (uint32_t i = 0; i < row_count; ++i) {
      // The last row of a group with an odd number of rows has a look of its own.
      const bool odd_last = row_count % 2 == 1 && i + 1 == row_count;
      ITEM_NODE* row =
          NewPanelNode(0, odd_last ? kViewMonitorLastRow : kViewMonitorRow, kWidgetFlow);
      if (row == nullptr) return;
      AppendChildNode(rows, row);
      if (ITEM_NODE* label =
              NewPanelNode(group.rows[i].label_token,
                           odd_last ? kViewMonitorLastLabel : kViewMonitorLabel, kWidgetLabel)) {
        AppendChildNode(row, label);
      }
      if (ITEM_NODE* value =
              NewPanelNode(group.rows[i].value_token,
                           odd_last ? kViewMonitorLastValue : kViewMonitorValue, kWidgetLabel)) {
        AppendChildNode(row, value);
      }
    }
  }
  ApplyLayoutTable(rows, AdvancedFrameLayout());
  ReadHardwareMonitor();
}

void ReadHardwareMonitor() {
  for (const MONITOR_REFRESH_ROW& row : kRefreshRows) ReadMonitorValue(row);
}

void RefreshHardwareMonitor() {
  if (IsPointerDeviceBusy()) return;
  ITEM_NODE* panel = FindNodeByOwnId(gMainPagesRoot, kFrameMonitorPanel);
  if (gMonitorRefreshPosition >= kMonitorRefreshRows) {
    if (panel != nullptr) {
      RefreshNodeValues(panel);
      RaiseUpdateLevel(panel, kUpdateLayout);
      ApplyNodeUpdates(panel);
    }
    gMonitorRefreshPosition = 0;
  }
  ReadMonitorValue(kRefreshRows[gMonitorRefreshPosition]);
  ++gMonitorRefreshPosition;
}
