// The QX page's fan profile chart: the CPU fan's curve of its current profile, drawn from the
// active fan table scaled to the chart.
#pragma once

#include "frontend/item_tree.h"

// Hands the chart node its range record and a scaled copy of the active CPU table; a chart
// already shown draws the new copy.
void DrawFanProfileChart(ITEM_NODE* chart);
// The shown chart draws the active CPU table again (after the fan window applied a profile).
void RedrawFanProfileChart();
