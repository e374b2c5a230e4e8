// The hardware-monitor side panel of the Advanced mode: CPU, memory and voltage values from the
// board's dashboard texts, refreshed one value per tick and redrawn once per cycle.
#pragma once

#include <cstdint>

#include "frontend/item_tree.h"
#include "uefi/base.h"

// The values refreshed in turn; the panel is redrawn when all have been.
inline constexpr uint32_t kMonitorRefreshRows = 11;
// The refresh position, 0 to kMonitorRefreshRows.
extern uint32_t gMonitorRefreshPosition;

// Builds the panel's groups into its rows container of the frame and applies the frame's layout;
// the values are read at once.
void BuildHardwareMonitorPanel();
// Reads every value into its token, so that the panel shows readings as soon as it is shown;
// the ticks keep them fresh after that.
void ReadHardwareMonitor();
// One tick of the panel.
void RefreshHardwareMonitor();

// The board's dashboard texts: the text of a value index, or null when the board has none. The
// board-information providers install it; until then every value stays "N/A".
using DashboardTextProvider = const CHAR16* (*)(uint32_t value_index);
extern DashboardTextProvider gDashboardTextProvider;
