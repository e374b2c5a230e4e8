/*
 * Draws one of two graphs, chosen at each drawing by the copied record: a history line over a
 * clipped picture, or a curve through five points. Attributes set up the state: the width sizes
 * the sample buffer, and the two pointed records are copied in. AddSample and SetCurveBlock then
 * change that state and invalidate the view. Draw goes on to DrawHistory or DrawCurve once
 * DrawsGraph has passed, and both rely on its checks for their divisor and table index.
 */
#include "gui/widgets/line_graph.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "gui/framework/attribute_list.h"
#include "gui/framework/view.h"
#include "gui/render/image_cache.h"
#include "include/core/SkCanvas.h"
#include "include/core/SkImage.h"
#include "include/core/SkPaint.h"
#include "include/core/SkPath.h"

namespace {

// Selector 0 to 4 shows point set 0, 2, 1, 4, 3.
constexpr int kPointSetBySelector[kCurvePointSets] = {0, 2, 1, 4, 3};
// The curve's polygon: two points down the left edge, the five points, one at the right edge.
constexpr int kCurvePolygonPoints = kCurvePoints + 3;

// Attribute values 361 and 387 are the addresses of records the front end keeps.
template <typename T>
bool CopyPointedRecord(const ATTRIBUTE_NODE& node, T* out) {
  // The bytes are copied once, so a later change to the front end's record is seen only when the
  // key is applied again. Address 0 leaves `out` as it was, and the caller decides what that
  // means.
  const auto address = AttributeValue<uint64_t>(node);
  if (address == 0) return false;
  std::memcpy(out, reinterpret_cast<const void*>(address), sizeof(T));
  return true;
}

}  // namespace

CLineGraph::CLineGraph(CView* parent) : CWidget(parent) {}

void CLineGraph::ApplyAttributes(const ATTRIBUTE_NODE* list) {
  CWidget::ApplyAttributes(list);
  for (const ATTRIBUTE_NODE* node = list; node != nullptr && node->key != kAttrEnd;
       node = node->next) {
    switch (node->key) {
      // A width key starts an empty history, even when the width is unchanged. The count is set
      // only after the allocation succeeds; at 0 it keeps AddSample and DrawHistory off the null
      // buffer.
      case kAttrWidth: {
        const auto width = AttributeValue<int32_t>(*node);
        sample_count_ = 0;
        sampled_ = false;
        samples_.reset();
        if (width <= 0) break;
        // The spare element keeps &samples_[1] in AddSample within the buffer when the width is 1.
        samples_.reset(new (std::nothrow) uint16_t[static_cast<size_t>(width) + 1]());
        if (samples_ != nullptr) sample_count_ = static_cast<size_t>(width);
        break;
      }
      case kAttrCurveTable:
        if (!CopyPointedRecord(*node, &curve_)) curve_ = {};
        break;
      case kAttrPlotX:
        x_offset_ = AttributeValue<int32_t>(*node);
        break;
      case kAttrPlotY:
        y_offset_ = AttributeValue<int32_t>(*node);
        break;
      case kAttrCurveColour:
        curve_colour_ = AttributeValue<uint32_t>(*node);
        break;
      case kAttrGraphRecord:
        // A null address keeps the old record but clears the flag, so neither graph is drawn.
        has_record_ = CopyPointedRecord(*node, &record_);
        break;
      default:
        break;
    }
  }
  GetView()->SetDrawImage(true);
}

void CLineGraph::AddSample(uint16_t sample) {
  if (sample_count_ == 0) return;
  if (!sampled_) {
    // Nothing is known of the time before the first reading: it stands for it, so the line
    // starts level instead of rising from the bottom edge at the last column.
    std::fill_n(&samples_[0], sample_count_, sample);
    sampled_ = true;
  }
  std::memmove(&samples_[0], &samples_[1], (sample_count_ - 1) * sizeof(uint16_t));
  samples_[sample_count_ - 1] = sample;
  GetView()->Invalidate();
}

void CLineGraph::SetCurveBlock(const LINE_GRAPH_CURVE_BLOCK& block) {
  curve_ = block;
  GetView()->Invalidate();
}

bool CLineGraph::DrawsGraph() const {
  if (!has_record_) return false;
  if (record_.curve_mode == 0) return sample_count_ != 0 && record_.full_scale != 0;
  return curve_.selector < static_cast<uint32_t>(kCurvePointSets);
}

void CLineGraph::Draw(SkCanvas* canvas) {
  CWidgetCore::Draw(canvas);
  const CView* view = GetView();
  if (view == nullptr || !DrawsGraph()) return;
  const auto width = static_cast<float>(view->GetWidth());
  const auto height = static_cast<float>(view->GetHeight());
  if (record_.curve_mode == 0) {
    DrawHistory(canvas, width, height);
  } else {
    DrawCurve(canvas, width, height);
  }
}

void CLineGraph::DrawHistory(SkCanvas* canvas, float width, float height) {
  const int32_t h = GetView()->GetHeight();
  std::vector<SkPoint> points(sample_count_ + 1);
  SkPath area;
  area.moveTo(0, height);
  for (size_t i = 0; i < sample_count_; ++i) {
    // With h 100 and full scale 200, sample 50 gives 100 - 25 = 75; sample 300 gives -50, above
    // the top edge. The product is 64-bit because 40000 * 65535 would not fit in 32 bits.
    const auto y = static_cast<int32_t>(h - int64_t{h} * samples_[i] / record_.full_scale);
    points[i] = SkPoint::Make(static_cast<float>(i), static_cast<float>(y));
    area.lineTo(points[i]);
  }
  // The area drops to the bottom edge under the last sample, so the picture ends where the line
  // does.
  area.lineTo(static_cast<float>(sample_count_ - 1), height);
  area.lineTo(0, height);
  area.close();
  if (const SkBitmap* fill = GetCachedImage(GetImage(kRoleNormal).file, kLineGraphFillImage);
      fill != nullptr && !fill->drawsNothing()) {
    canvas->save();
    canvas->clipPath(area);
    canvas->drawImageRect(fill->asImage(), SkRect::MakeWH(width, height), SkSamplingOptions());
    canvas->restore();
  }
  SkPaint line;
  line.setColor(kLineGraphLineColour);
  canvas->drawPoints(SkCanvas::kPolygon_PointMode, sample_count_, points.data(), line);
}

void CLineGraph::DrawCurve(SkCanvas* canvas, float width, float height) {
  // DrawsGraph has bounded the selector; selector 1, for example, shows set 2.
  const auto& set = curve_.sets[kPointSetBySelector[curve_.selector]];
  const auto dx = static_cast<float>(x_offset_);
  const auto dy = static_cast<float>(y_offset_);
  SkPoint points[kCurvePolygonPoints];
  // The first point lies y_offset_ above the bottom edge, while the set's own points are moved
  // down by y_offset_.
  points[0] = SkPoint::Make(dx, height - dy);
  points[1] = SkPoint::Make(dx, static_cast<float>(set.y[0]) + dy);
  for (int i = 0; i < kCurvePoints; ++i) {
    points[2 + i] =
        SkPoint::Make(static_cast<float>(set.x[i]) + dx, static_cast<float>(set.y[i]) + dy);
  }
  points[kCurvePolygonPoints - 1] =
      SkPoint::Make(width - dx, static_cast<float>(set.y[kCurvePoints - 1]) + dy);
  SkPaint line;
  line.setColor(curve_colour_);
  canvas->drawPoints(SkCanvas::kPolygon_PointMode, kCurvePolygonPoints, points, line);
}
