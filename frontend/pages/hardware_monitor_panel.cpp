#include "frontend/pages/hardware_monitor_panel.h"

#include "browser/engine/hii_string.h"
#include "frontend/front_end_state.h"
#include "frontend/node_refresh.h"
#include "frontend/pages/advanced_mode.h"
#include "frontend/pages/hii_format.h"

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
    {2, 201, 202},  {6, 203, 204},  {3, 205, 206},  {5, 207, 208},  {4, 209, 210},  {9, 212, 213},
    {10, 214, 216}, {12, 218, 219}, {15, 221, 222}, {14, 223, 224}, {13, 225, 226},
};

}  // namespace

void BuildHardwareMonitorPanel() {
  // The panel's head and its rows container are rows of the frame; the values are tokens that
  // the refresh rewrites.
  gMonitorRefreshPosition = 0;
}

void RefreshHardwareMonitor() {
  ITEM_NODE* panel = FindNodeByOwnId(gMainPagesRoot, kFrameMonitorPanel);
  if (gMonitorRefreshPosition >= kMonitorRefreshRows) {
    if (panel != nullptr) {
      RefreshNodeValues(panel);
      RaiseUpdateLevel(panel, kUpdateLayout);
      ApplyNodeUpdates(panel);
    }
    gMonitorRefreshPosition = 0;
  }
  const MONITOR_REFRESH_ROW& row = kRefreshRows[gMonitorRefreshPosition];
  if (gDashboardTextProvider != nullptr) {
    if (const CHAR16* text = gDashboardTextProvider(row.value_index)) {
      StoreHiiStringAllLanguages(gEngineHiiHandle, row.value_token, text);
    }
  }
  ++gMonitorRefreshPosition;
}
