/*
 * Converts the points of a fan curve in place between degrees and PWM units and graph pixels, so
 * one curve must not go twice in the same direction.
 */
#include "frontend/tools/fan_graph_scale.h"

#include <cmath>

#include "frontend/tools/fan_tables.h"
#include "gui/widgets/fan_curve_container.h"

namespace {

constexpr float kFullScale = 100.0f;  // degrees across, percent up

}  // namespace

void ScaleCurveToGraph(FAN_CURVE* curve, uint32_t width, uint32_t height) {
  const auto w = static_cast<float>(width);
  const auto h = static_cast<float>(height);
  for (int i = 0; i < kFanCurvePoints; ++i) {
    curve->temperature[i] = static_cast<uint32_t>(
        std::lround(w * static_cast<float>(curve->temperature[i]) / kFullScale));
    const auto percent = static_cast<float>(FanPwmToPercent(curve->duty[i]));
    // A duty above full scale stays at the top edge.
    const float y = h - percent * h / kFullScale + 0.5f;
    // The half added above makes the truncating cast round to nearest: at height 246, a duty of
    // 255 is 100 % and gives 0.5, hence row 0.
    curve->duty[i] = y > 0 ? static_cast<uint32_t>(y) : 0;
  }
}

void ScaleTableToGraph(FAN_TABLE* table) {
  for (FAN_CURVE& curve : table->curves) {
    ScaleCurveToGraph(&curve, kFanGraphWidth, kFanGraphHeight);
  }
}

void ScaleGraphToCurve(FAN_CURVE* curve) {
  for (int i = 0; i < kFanCurvePoints; ++i) {
    curve->temperature[i] =
        static_cast<uint32_t>(FanGraphTemperature(static_cast<int32_t>(curve->temperature[i])));
    // A negative percent is floored at 0, since the cast to unsigned would make a huge duty of it.
    const int32_t percent = FanGraphDutyPercent(static_cast<int32_t>(curve->duty[i]));
    curve->duty[i] = FanPercentToPwm(static_cast<uint32_t>(percent > 0 ? percent : 0));
  }
}
