#include "gui/widgets/fan_curve_container.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "gui/framework/application.h"
#include "gui/framework/attribute_list.h"
#include "gui/framework/drag_limits.h"
#include "gui/framework/element.h"
#include "gui/framework/font_table.h"
#include "gui/framework/palette.h"
#include "gui/framework/redraw_manager.h"
#include "gui/framework/root_element.h"
#include "gui/framework/tooltip.h"
#include "gui/framework/view.h"
#include "gui/framework/view_listener.h"
#include "gui/framework/widget_core.h"
#include "gui/widgets/event_listener.h"
#include "include/core/SkCanvas.h"
#include "include/core/SkFont.h"
#include "include/core/SkPaint.h"

namespace {

constexpr float kDegreesAcross = 100.0f;
constexpr float kPercentUp = 100.0f;
constexpr int32_t kPointGap = 5;  // degrees between neighbouring points
constexpr float kLineWidth = 2.0f;
// The curve's polyline: two points up the left edge, the five points, one at the right edge.
constexpr int kPolylinePoints = kFanGraphPointCount + 3;

// The tooltip stands below the pointer when there is room for it on the screen.
constexpr int32_t kTooltipRoomX = 115;
constexpr int32_t kTooltipRoomY = 57;
constexpr int32_t kTooltipDrop = 32;
constexpr int32_t kTooltipWidth = 140;
constexpr int32_t kTooltipHeight = 25;
constexpr int32_t kTooltipTwoLines = 40;

// The grid behind the curve: a line every ten degrees and every ten percent, the axes brighter,
// and every twentieth labelled with its unit.
constexpr int32_t kGridStep = 10;
constexpr int32_t kLabelStep = 20;
constexpr uint32_t kGridColour = 0x1AFFFFFF;
constexpr uint32_t kAxisColour = 0x66FFFFFF;
constexpr uint32_t kLabelColour = 0xFF9FA0A0;
constexpr uint32_t kReadoutColour = 0xFFFFFFFF;
constexpr float kLabelSize = 12.0f;
constexpr float kReadoutSize = 14.0f;
constexpr float kLabelGap = 3.0f;
constexpr float kReadoutTop = 18.0f;
constexpr float kReadoutLeft = 8.0f;
constexpr const char* kDegrees =
    "\xC2\xB0"
    "C";

// "<value><unit>" in UTF-8.
std::string Labelled(int32_t value, const char* unit) {
  std::string digits;
  uint32_t rest = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + rest % 10));
    rest /= 10;
  } while (rest != 0);
  if (value < 0) digits.insert(digits.begin(), '-');
  return digits + unit;
}

void DrawText(SkCanvas* canvas, const std::string& text, float x, float y, const SkFont& font,
              uint32_t colour) {
  SkPaint paint;
  paint.setAntiAlias(true);
  paint.setColor(colour);
  canvas->drawSimpleText(text.data(), text.size(), SkTextEncoding::kUTF8, x, y, font, paint);
}

CWidgetCore* WidgetOf(const CView* view) {
  CElement* element = view != nullptr ? view->GetDelegate() : nullptr;
  return element != nullptr ? element->AsWidgetCore() : nullptr;
}

CTooltip* Tooltip() { return static_cast<CTooltip*>(CRootElement::GetInstance()->GetTooltip()); }

}  // namespace

int32_t FanGraphTemperature(int32_t x) {
  return static_cast<int32_t>(std::lround(static_cast<float>(x) * kDegreesAcross / kFanGraphWidth));
}

int32_t FanGraphDutyPercent(int32_t y) {
  return static_cast<int32_t>(
      std::lround(static_cast<float>(kFanGraphHeight - y) * kPercentUp / kFanGraphHeight));
}

void CFanCurveContainer::CPointObserver::Action() {
  if (graph_ == nullptr || point_ == nullptr) return;
  if (x_axis_) {
    graph_->OnPointMovedX(point_);
  } else {
    graph_->OnPointMovedY(point_);
  }
}

CFanCurveContainer::CFanCurveContainer(CView* parent) : CWidget(parent) {
  SetContentOffset(0, 0);
  CView* inner = new CView(GetContentView());
  inner_view_ = inner;
  layout_ = CRef<FAN_POINTS_LAYOUT>::Adopt(FAN_POINTS_LAYOUT::Create(this));
  inner->SetLayout(layout_.get());
  GetView()->SetHasDrawing(true);
}

CFanCurveContainer::~CFanCurveContainer() {
  layout_->Detach();
  for (CRef<CPointObserver>& observer : observers_) observer->Detach();
}

void CFanCurveContainer::SetTable(const FAN_TABLE& table) {
  table_ = table;
  fan_off_ = table.fan_off_enabled != 0;
  curve_type_ = table.curve_type;
  fan_id_ = table.fan_id;
  GetView()->Invalidate();
}

void CFanCurveContainer::ApplyAttributes(const ATTRIBUTE_NODE* list) {
  CWidget::ApplyAttributes(list);
  for (const ATTRIBUTE_NODE* node = list; node != nullptr && node->key != kAttrEnd;
       node = node->next) {
    switch (node->key) {
      case kAttrCurveTable: {
        // The value is the address of a table the front end keeps.
        const auto address = AttributeValue<uint64_t>(*node);
        if (address != 0) SetTable(*reinterpret_cast<const FAN_TABLE*>(address));
        break;
      }
      case kAttrPlotX:
        x_offset_ = AttributeValue<int32_t>(*node);
        break;
      case kAttrPlotY:
        y_offset_ = AttributeValue<int32_t>(*node);
        break;
      default:
        break;
    }
  }
}

void CFanCurveContainer::OnWidthChanged() {
  CWidgetCore::OnWidthChanged();
  if (CView* inner = inner_view_) inner->SetWidth(GetContentView()->GetWidth());
}

void CFanCurveContainer::OnHeightChanged() {
  CWidgetCore::OnHeightChanged();
  if (CView* inner = inner_view_) inner->SetHeight(GetContentView()->GetHeight());
}

void CFanCurveContainer::OnNotify(uint32_t code) {
  if (CView* view = GetView()) view->PostNotify(code);
}

// Points.

void CFanCurveContainer::PreparePoint(CView* point) {
  if (CWidgetCore* widget = WidgetOf(point)) {
    widget->SetDragMove(true);
    widget->drag_mover().SetAxes(kDragBoth);
  }
}

void CFanCurveContainer::AddPoint(CView* plot, CView* point) {
  point->SetHitTarget(true);
  point->SetLayoutIgnored(true);
  point->SetId(0);
  // A point joins while its widget is still being made; its drag is switched on again when the
  // graph's mode is set.
  PreparePoint(point);
  layout_->SetPlotView(plot);
  if (!layout_->AppendPoint(point)) return;
  for (bool x_axis : {true, false}) {
    auto observer = CRef<CPointObserver>::Adopt(new CPointObserver(this, point, x_axis));
    point->AddObserver(observer.get(), x_axis ? kViewEventXChanged : kViewEventYChanged);
    observers_.push_back(std::move(observer));
  }
  point->SetVisible(false);
}

void CFanCurveContainer::RemovePoint(CView*, CView* point) {
  point->SetHitTarget(false);
  point->SetLayoutIgnored(false);
  if (CWidgetCore* widget = WidgetOf(point)) widget->SetDragMove(false);
  for (auto it = observers_.begin(); it != observers_.end();) {
    if ((*it)->GetPoint() == point) {
      point->RemoveListener(it->get());
      (*it)->Detach();
      it = observers_.erase(it);
    } else {
      ++it;
    }
  }
}

void CFanCurveContainer::MoveToTemperature(CView* point, int32_t degrees) {
  point->SetX(static_cast<int32_t>(
      std::lround(static_cast<float>(degrees) * kFanGraphWidth / kDegreesAcross)));
}

void CFanCurveContainer::RequestLayout() {
  CRedrawManager::GetInstance()->RequestLayout(GetView());
}

void CFanCurveContainer::OnPointMovedX(CView* point) {
  if (!layout_->IsEditable() || layout_->GetPlotView() == nullptr || !point->IsVisible()) return;
  const int32_t i = layout_->IndexOf(point);
  if (i < 0) return;
  auto x = [&](int32_t j) { return Point(j) != nullptr ? Point(j)->GetX() : 0; };
  auto right_edge = [&](int32_t j) {
    return Point(j) != nullptr ? x(j) + Point(j)->GetWidth() : 0;
  };
  auto t = FanGraphTemperature;
  switch (i) {
    case 1:
      if (x(1) < x(0)) {
        MoveToTemperature(point, t(x(0)));
      } else if (t(x(2)) <= t(right_edge(1))) {
        MoveToTemperature(point, t(x(2)) - kPointGap);
      }
      break;
    case 2:
      if (t(x(2)) <= t(right_edge(1))) {
        MoveToTemperature(point, t(x(1)) + kPointGap);
      } else if (t(x(3)) <= t(right_edge(2))) {
        MoveToTemperature(point, t(x(3)) - kPointGap);
      }
      break;
    case 3:
      if (t(x(3)) <= t(right_edge(2))) {
        MoveToTemperature(point, t(x(2)) + kPointGap);
      } else if (x(4) < x(3)) {
        MoveToTemperature(point, t(x(4)));
      }
      break;
    default:
      break;
  }
  RequestLayout();
  ShowPointTooltip(point);
}

void CFanCurveContainer::OnPointMovedY(CView* point) {
  CView* plot = layout_->GetPlotView();
  if (!layout_->IsEditable() || plot == nullptr) return;
  const int32_t i = layout_->IndexOf(point);
  if (i < 0) return;
  const int32_t count = layout_->GetPointCount();
  // Inside the plotting area.
  const int32_t lowest = std::max(0, plot->GetHeight() - point->GetHeight());
  if (point->GetY() > lowest) point->SetY(lowest);
  if (point->GetY() < 0) point->SetY(0);
  // Never below the first point's duty, the fan's minimum; the points to the left come down
  // with it.
  if (i > 0) {
    int32_t m = point->GetY();
    CView* first = Point(0);
    if (first != nullptr && !first->IsVisible() && first->GetY() < m) {
      m = first->GetY();
      point->SetY(m);
    }
    for (int32_t j = i - 1; j >= 0 && Point(j)->IsVisible(); --j) {
      if (Point(j)->GetY() >= m) break;
      Point(j)->SetY(m);
    }
  }
  // Never above the last point's duty, full speed; the points to the right go up with it.
  if (i + 1 < count) {
    int32_t m = point->GetY();
    CView* last = Point(count - 1);
    if (last != nullptr && !last->IsVisible() && m < last->GetY()) {
      m = last->GetY();
      point->SetY(m);
    }
    for (int32_t j = i + 1; j < count && Point(j)->IsVisible(); ++j) {
      if (m >= Point(j)->GetY()) break;
      Point(j)->SetY(m);
    }
  }
  RequestLayout();
  ShowPointTooltip(point);
}

void CFanCurveContainer::ShowPointTooltip(CView* point) {
  const CWidgetCore* widget = WidgetOf(point);
  CTooltip* tooltip = Tooltip();
  if (widget == nullptr || !widget->GetDragMover().IsActive() || tooltip == nullptr) return;
  const CApplication* application = CApplication::GetInstance();
  const int32_t px = application->GetPointerX();
  const int32_t py = application->GetPointerY();
  const CView* screen = CRootElement::GetInstance()->GetScreenView();
  if (screen == nullptr || px + kTooltipRoomX > screen->GetWidth() ||
      py + kTooltipRoomY > screen->GetHeight()) {
    return;
  }
  CView* view = tooltip->GetView();
  view->SetPosition(px, py + kTooltipDrop);
  view->SetWidth(kTooltipWidth);
  view->SetHeight(kTooltipHeight);
  view->SetVisible(true);
  auto number = [](int32_t value) {
    std::u16string digits;
    const bool negative = value < 0;
    uint32_t rest = negative ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    do {
      digits.insert(digits.begin(), static_cast<char16_t>(u'0' + rest % 10));
      rest /= 10;
    } while (rest != 0);
    if (negative) digits.insert(digits.begin(), u'-');
    return digits;
  };
  const std::u16string text = u"Temperature: " + number(FanGraphTemperature(point->GetX())) +
                              u"\u00B0C\nFan Power Duty: " +
                              number(FanGraphDutyPercent(point->GetY())) + u"%";
  tooltip->SetText(text.c_str());
  // The box takes the text's size, but never less than room for both lines.
  view->SetWidth(std::max(view->GetWidth(), kTooltipWidth));
  view->SetHeight(std::max(view->GetHeight(), kTooltipTwoLines));
  view->BringToFront();
}

void CFanCurveContainer::OnPointerUp(const POINTER_EVENT& event) {
  CWidget::OnPointerUp(event);
  RequestLayout();
  if (CTooltip* tooltip = Tooltip()) {
    CView* view = tooltip->GetView();
    view->SetPosition(0, 0);
    view->SetWidth(0);
    view->SetHeight(0);
    view->SetVisible(false);
    view->SendToBack();
    view->Invalidate();
  }
  moved_ = true;
  if (HasCallback() && HasContext()) Report(kEventActivated);
}

// Mode and the applied curve.

void CFanCurveContainer::SetMode(uint32_t mode) {
  mode_ = mode;
  const uint16_t count = layout_->GetPointCount();
  for (uint16_t i = 0; i < count; ++i) {
    CView* point = layout_->GetPoint(i);
    PreparePoint(point);
    point->SetVisible(mode == kFanModeManual && i > 0 && i + 1 < count);
  }
  layout_->SetEditable(mode == kFanModeManual);
  GetView()->Invalidate();
}

void CFanCurveContainer::GetPoints(int32_t (&out)[2 * kFanGraphPointCount]) const {
  for (int32_t i = 0; i < kFanGraphPointCount; ++i) {
    const CView* point = Point(i);
    out[i] = point != nullptr ? point->GetX() : 0;
    out[kFanGraphPointCount + i] = point != nullptr ? point->GetY() : 0;
  }
}

void CFanCurveContainer::SavePoints() {
  int32_t points[2 * kFanGraphPointCount];
  GetPoints(points);
  FAN_CURVE& manual = table_.curves[kFanSlotManual];
  for (int32_t i = 0; i < kFanGraphPointCount; ++i) {
    manual.temperature[i] = static_cast<uint32_t>(points[i]);
    manual.duty[i] = static_cast<uint32_t>(points[kFanGraphPointCount + i]);
  }
  table_.fan_off_enabled = fan_off_ ? 1 : 0;
  table_.curve_type = curve_type_;
  if (mode_ == kFanModeManual) moved_ = false;
}

void CFanCurveContainer::RestorePoints() {
  if (mode_ == kFanModeManual) {
    const FAN_CURVE& manual = table_.curves[kFanSlotManual];
    for (int32_t i = 0; i < kFanGraphPointCount; ++i) {
      if (CView* point = Point(i)) {
        point->SetPosition(static_cast<int32_t>(manual.temperature[i]),
                           static_cast<int32_t>(manual.duty[i]));
      }
    }
  }
  SavePoints();
  moved_ = false;
  GetView()->Invalidate();
}

// Drawing.

void CFanCurveContainer::DrawPolyline(SkCanvas* canvas, const int32_t (&x)[kFanGraphPointCount],
                                      const int32_t (&y)[kFanGraphPointCount], uint32_t colour,
                                      bool manual) const {
  const auto ox = static_cast<float>(x_offset_);
  const auto oy = static_cast<float>(y_offset_);
  const auto width = static_cast<float>(GetView()->GetWidth());
  const auto height = static_cast<float>(GetView()->GetHeight());
  auto at = [&](int i) {
    return SkPoint::Make(static_cast<float>(x[i]) + ox, static_cast<float>(y[i]) + oy);
  };
  SkPoint line[kPolylinePoints];
  line[0] = SkPoint::Make(ox, height - oy);
  if (manual) {
    // Point 0 is the fan's floor; the curve runs flat at point 1's duty up to it, or, when the
    // fan may stop, along the bottom.
    line[1] = fan_off_ ? SkPoint::Make(static_cast<float>(x[1]) + ox, height - oy)
                       : SkPoint::Make(ox, static_cast<float>(y[1]) + oy);
    line[2] = at(1);
    line[3] = at(1);
  } else {
    line[1] = SkPoint::Make(ox, static_cast<float>(y[0]) + oy);
    line[2] = at(0);
    line[3] = at(1);
  }
  for (int i = 2; i < kFanGraphPointCount; ++i) line[2 + i] = at(i);
  line[kPolylinePoints - 1] =
      SkPoint::Make(width - ox, static_cast<float>(y[kFanGraphPointCount - 1]) + oy);
  SkPaint paint;
  paint.setColor(colour);
  paint.setStrokeWidth(kLineWidth);
  paint.setAntiAlias(true);
  canvas->drawPoints(SkCanvas::kPolygon_PointMode, kPolylinePoints, line, paint);
}

void CFanCurveContainer::DrawGrid(SkCanvas* canvas) const {
  const auto ox = static_cast<float>(x_offset_);
  const auto oy = static_cast<float>(y_offset_);
  const float bottom = oy + static_cast<float>(kFanGraphHeight);
  const float right = ox + static_cast<float>(kFanGraphWidth);
  const SkFont font(GetBuiltInTypeface(), kLabelSize);
  SkPaint line;
  line.setStrokeWidth(1.0f);
  for (int32_t step = 0; step <= 100; step += kGridStep) {
    const float x = ox + static_cast<float>(step * kFanGraphWidth) / 100.0f;
    const float y = bottom - static_cast<float>(step * kFanGraphHeight) / 100.0f;
    line.setColor(step == 0 ? kAxisColour : kGridColour);
    canvas->drawLine(x, oy, x, bottom, line);
    canvas->drawLine(ox, y, right, y, line);
    if (step == 0 || step == 100 || step % kLabelStep != 0) continue;
    DrawText(canvas, Labelled(step, kDegrees), x + kLabelGap, bottom - kLabelGap, font,
             kLabelColour);
    DrawText(canvas, Labelled(step, "%"), ox + kLabelGap, y - kLabelGap, font, kLabelColour);
  }
}

void CFanCurveContainer::DrawReadout(SkCanvas* canvas, const int32_t (&x)[kFanGraphPointCount],
                                     const int32_t (&y)[kFanGraphPointCount]) const {
  // The three points between the fan's floor and full speed, as the curve passes them.
  std::string text;
  for (int i = 1; i + 1 < kFanGraphPointCount; ++i) {
    if (!text.empty()) text += "   ";
    text += Labelled(FanGraphTemperature(x[i]), kDegrees) + " " +
            Labelled(FanGraphDutyPercent(y[i]), "%");
  }
  const SkFont font(GetBuiltInTypeface(), kReadoutSize);
  DrawText(canvas, text, static_cast<float>(x_offset_) + kReadoutLeft,
           static_cast<float>(y_offset_) + kReadoutTop, font, kReadoutColour);
}

void CFanCurveContainer::Draw(SkCanvas* canvas) {
  CWidgetCore::Draw(canvas);
  if (GetView() == nullptr) return;
  DrawGrid(canvas);
  auto curve_points = [](const FAN_CURVE& curve, int32_t(&x)[kFanGraphPointCount],
                         int32_t(&y)[kFanGraphPointCount]) {
    for (int i = 0; i < kFanGraphPointCount; ++i) {
      x[i] = static_cast<int32_t>(curve.temperature[i]);
      y[i] = static_cast<int32_t>(curve.duty[i]);
    }
  };
  int32_t x[kFanGraphPointCount];
  int32_t y[kFanGraphPointCount];
  if (mode_ != kFanModeManual) {
    if (mode_ >= kFanModeCount) return;
    constexpr uint32_t kSlotOfMode[kFanModeCount] = {
        kFanSlotStandard, kFanSlotSilent, kFanSlotTurbo, kFanSlotManual, kFanSlotFullSpeed};
    curve_points(table_.curves[kSlotOfMode[mode_]], x, y);
    DrawPolyline(canvas, x, y, gPalette->accent, false);
    DrawReadout(canvas, x, y);
    return;
  }
  curve_points(table_.curves[kFanSlotManual], x, y);
  DrawPolyline(canvas, x, y, kAppliedColour, true);
  int32_t points[2 * kFanGraphPointCount];
  GetPoints(points);
  std::memcpy(x, points, sizeof(x));
  std::memcpy(y, points + kFanGraphPointCount, sizeof(y));
  DrawPolyline(canvas, x, y, kDraggedColour, true);
  DrawReadout(canvas, x, y);
}
