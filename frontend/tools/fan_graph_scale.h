// Fan curves between degrees and PWM units and the pixels of a graph: x across for 0 to 100
// degrees, y down from the top for 100 to 0 % duty. The fan window's graphs are 495 by 246
// pixels, the QX page's chart 236 by 143.
#pragma once

#include <cstdint>

#include "uefi/fan_table.h"

// A curve in degrees and PWM units into pixels of a graph of that size.
void ScaleCurveToGraph(FAN_CURVE* curve, uint32_t width, uint32_t height);
// The five curves of a table into the fan window's graph pixels.
void ScaleTableToGraph(FAN_TABLE* table);
// A curve in the fan window's graph pixels back into degrees and PWM units.
void ScaleGraphToCurve(FAN_CURVE* curve);
