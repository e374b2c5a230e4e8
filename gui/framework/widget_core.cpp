/*
 * Keeps a clipped content view inside the widget's own view, inset by the content offset on both
 * sides, and paints the widget's box behind it as shadow, frame and fill. The constructor makes
 * the content view; after that, a new offset or a size change lays it out again. Draw and MayDraw
 * read the same view flags and box inset, so they have to agree on when there is something to
 * paint. Pointer presses and releases go to one of three drag helpers bound to the own view, or on
 * to CElement when no drag mode is set.
 */
#include "gui/framework/widget_core.h"

#include "gui/framework/application.h"
#include "gui/framework/view.h"
#include "include/core/SkBlurTypes.h"
#include "include/core/SkCanvas.h"
#include "include/core/SkMaskFilter.h"
#include "include/core/SkPaint.h"
#include "include/core/SkRect.h"

namespace {

// The shadow's blur radius is this much smaller than the box inset.
constexpr int32_t kShadowRadiusShrink = 2;
constexpr float kFrameWidth = 1.0f;

// Skia's blur takes a Gaussian sigma; this is its conversion from a blur radius.
constexpr float kBlurSigmaPerRadius = 0.57735f;
constexpr float kBlurSigmaBase = 0.5f;

}  // namespace

CWidgetCore::CWidgetCore(CView* parent)
    : CElement(parent),
      drag_mover_(GetView(), kDragBoth),
      drag_resizer_(GetView(), kDragBoth),
      drag_scroller_(GetView(), kDragBoth) {
  CView* content = new CView(GetView());
  content->SetClipChildren(true);
  content_view_ = content;
  // Needs content_view_ already set: both the position and the size are applied through it.
  SetContentOffset(content_offset_x_, content_offset_y_);
  GetView()->SetHasDrawing(true);
}

// An offset of 10 in a view 200 wide puts the content at x 10 with a width of 180.
void CWidgetCore::SetContentOffset(int32_t x, int32_t y) {
  content_offset_x_ = x;
  content_offset_y_ = y;
  if (CView* content = content_view_) content->SetPosition(x, y);
  OnWidthChanged();
  OnHeightChanged();
}

void CWidgetCore::FitInnerWidth(CView* inner, CView* scroll) {
  const int32_t width = GetView()->GetWidth() - 2 * content_offset_x_;
  // An inner view that fits its own width keeps it; the scroll view takes the computed width
  // regardless. Either may be null.
  if (inner != nullptr && !inner->GetFitWidth()) inner->SetWidth(width);
  if (scroll != nullptr) scroll->SetWidth(width);
}

void CWidgetCore::FitInnerHeight(CView* inner, CView* scroll) {
  const int32_t height = GetView()->GetHeight() - 2 * content_offset_y_;
  if (inner != nullptr && !inner->GetFitHeight()) inner->SetHeight(height);
  if (scroll != nullptr) scroll->SetHeight(height);
}

void CWidgetCore::OnWidthChanged() {
  CView* content = content_view_;
  if (content != nullptr && GetView() != nullptr) {
    content->SetWidth(GetView()->GetWidth() - 2 * content_offset_x_);
  }
}

void CWidgetCore::OnHeightChanged() {
  CView* content = content_view_;
  if (content != nullptr && GetView() != nullptr) {
    content->SetHeight(GetView()->GetHeight() - 2 * content_offset_y_);
  }
}

void CWidgetCore::Draw(SkCanvas* canvas) {
  const CView* view = GetView();
  if (view == nullptr) return;
  SkPaint paint;
  paint.setAntiAlias(true);
  paint.setColor(SK_ColorBLACK);
  const float inset = static_cast<float>(box_inset_);
  const SkRect box = SkRect::MakeLTRB(inset, inset, static_cast<float>(view->GetWidth()) - inset,
                                      static_cast<float>(view->GetHeight()) - inset);
  const auto draw_box = [&] {
    if (corner_radius_ > 0) {
      const float radius = static_cast<float>(corner_radius_);
      canvas->drawRoundRect(box, radius, radius, paint);
    } else {
      canvas->drawRect(box, paint);
    }
  };
  const int32_t blur_radius = box_inset_ - kShadowRadiusShrink;
  // A blur of no radius shows nothing outside the shape, so such a shadow is not drawn at all.
  if (view->GetDrawShadow() && blur_radius > 0) {
    // A box inset of 10 gives a blur radius of 8 and a sigma of about 5.12.
    const float sigma = kBlurSigmaPerRadius * static_cast<float>(blur_radius) + kBlurSigmaBase;
    paint.setMaskFilter(SkMaskFilter::MakeBlur(kOuter_SkBlurStyle, sigma));
    paint.setColor(shadow_color_);
    draw_box();
    // Without this reset the frame and fill would be blurred too.
    paint.setMaskFilter(nullptr);
  }
  if (view->GetDrawFrame()) {
    paint.setColor(frame_color_);
    paint.setStyle(SkPaint::kStroke_Style);
    paint.setStrokeWidth(kFrameWidth);
    draw_box();
  }
  if (view->GetDrawFill()) {
    paint.setColor(fill_color_);
    // The frame may have left the paint in stroke style.
    paint.setStyle(SkPaint::kFill_Style);
    draw_box();
  }
}

bool CWidgetCore::MayDraw() const {
  const CView* view = GetView();
  if (view == nullptr) return false;
  // Same condition as in Draw: with an inset of 2 or less, a shadow alone paints nothing.
  const bool shadow = view->GetDrawShadow() && box_inset_ - kShadowRadiusShrink > 0;
  return shadow || view->GetDrawFrame() || view->GetDrawFill();
}

void CWidgetCore::OnPointerDown(const POINTER_EVENT& event) {
  const CApplication* application = CApplication::GetInstance();
  const int32_t x = application->GetPointerX();
  const int32_t y = application->GetPointerY();
  // Move wins over resize, and resize over scroll, when several flags are set.
  if (drag_move_) {
    GetView()->BringToFront();
    drag_mover_.Begin(x, y);
  } else if (drag_resize_) {
    drag_resizer_.Begin(x, y);
  } else if (drag_scroll_) {
    drag_scroller_.Begin(x, y);
  } else {
    CElement::OnPointerDown(event);
  }
}

void CWidgetCore::OnPointerUp(const POINTER_EVENT& event) {
  // Tests the flags in the order of OnPointerDown, so the helper that began is the one ended as
  // long as the flags stay unchanged during the drag.
  if (drag_move_) {
    drag_mover_.End();
    CElement::OnPointerUp(event);
  } else if (drag_resize_) {
    drag_resizer_.End();
  } else if (drag_scroll_) {
    drag_scroller_.End();
  } else {
    CElement::OnPointerUp(event);
  }
}
