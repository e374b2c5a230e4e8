#include "gui/widgets/separator_element.h"

#include "gui/framework/view.h"
#include "include/core/SkCanvas.h"
#include "include/core/SkPaint.h"
#include "include/effects/SkGradientShader.h"

namespace {
constexpr int kGradientStops = 2;
}  // namespace

CSeparatorElement::CSeparatorElement(CView* parent, int32_t kind, bool vertical)
    : CElement(parent), kind_(kind), vertical_(vertical) {
  GetView()->SetHasDrawing(true);
}

void CSeparatorElement::Draw(SkCanvas* canvas) {
  const CView* view = GetView();
  if (view == nullptr) return;
  const auto w = static_cast<float>(view->GetWidth());
  const auto h = static_cast<float>(view->GetHeight());
  SkPaint paint;
  paint.setColor(view->GetForegroundColor());
  if (kind_ == kSeparatorHairline) {
    if (vertical_) {
      canvas->drawLine(w - 1, 0, w - 1, h, paint);
    } else {
      canvas->drawLine(0, h - 1, w, h - 1, paint);
    }
    return;
  }
  SkPoint centre;
  float radius = 0;
  switch (kind_) {
    case kSeparatorLine:
      break;
    case kSeparatorFadeLeft:
      centre = {w, h / 2};
      radius = w;
      break;
    case kSeparatorFadeRight:
      centre = {0, h / 2};
      radius = w;
      break;
    case kSeparatorFadeBoth:
      centre = {w / 2, h / 2};
      radius = w / 2;
      break;
    default:
      return;
  }
  if (radius > 0) {
    const SkColor colours[kGradientStops] = {view->GetForegroundColor(), SK_ColorTRANSPARENT};
    paint.setShader(SkGradientShader::MakeRadial(centre, radius, colours, nullptr, kGradientStops,
                                                 SkTileMode::kClamp));
  }
  paint.setStyle(SkPaint::kStroke_Style);
  if (vertical_) {
    paint.setStrokeWidth(w);
    canvas->drawLine(w / 2, 0, w / 2, h, paint);
  } else {
    paint.setStrokeWidth(h);
    canvas->drawLine(0, h / 2, w, h / 2, paint);
  }
}
