#include "gui/widgets/list_scroll_view.h"

#include "gui/framework/application.h"
#include "gui/framework/notification_code.h"
#include "gui/framework/redraw_manager.h"
#include "gui/framework/view.h"
#include "gui/framework/view_listener.h"
#include "include/core/SkCanvas.h"
#include "include/core/SkPaint.h"

namespace {

int32_t AxesOfMode(int32_t mode) {
  switch (mode) {
    case kScrollModeHorizontal:
      return kDragX;
    case kScrollModeVertical:
      return kDragY;
    default:
      return kDragBoth;
  }
}

// The codes that pass the viewport on their way up to the enclosing widget.
bool TravelsUp(uint32_t code) {
  switch (code) {
    case kNotifyRelayout:
    case kNotifyLeft:
    case kNotifyRight:
    case kNotifyUp:
    case kNotifyDown:
    case kNotifyFocusSetByProgram:
    case kNotifyNext:
    case kNotifyPageUp:
    case kNotifyPageDown:
    case kNotifyHome:
    case kNotifyEnd:
    case kNotifyFocusIn:
    case kNotifyFocusOut:
      return true;
    default:
      return false;
  }
}

}  // namespace

CListScrollView::CListScrollView(CView* parent, int32_t mode)
    : CElement(parent), scroller_(nullptr, AxesOfMode(mode)), mode_(mode) {
  CView* view = GetView();
  view->SetClipChildren(true);
  view->SetAcceptsPointer(true);
  view->SetHasDrawing(true);
  // A move of the content runs the view's layout; either repaints the indicator once, later.
  repaint_call_ = CRef<CDeferredCall<CListScrollView>>::Adopt(
      CDeferredCall<CListScrollView>::Create(this, &CListScrollView::RequestIndicatorRepaint));
  view->AddListener(repaint_call_.get(), kViewEventYChanged);
}

CListScrollView::~CListScrollView() {
  // The views may keep the calls a little longer; they must not reach this element.
  if (repaint_call_) repaint_call_->Detach();
  if (bounds_call_) bounds_call_->Detach();
}

void CListScrollView::RequestIndicatorRepaint() {
  if (CView* view = GetView()) CRedrawManager::GetInstance()->RequestLayout(view);
}

void CListScrollView::SetContent(CView* content) {
  CView* old = content_;
  if (old != nullptr && bounds_call_) old->RemoveListener(bounds_call_.get());
  content_ = content;
  scroller_.SetTarget(content);
  UpdateBounds();
  if (content == nullptr) return;
  if (!bounds_call_) {
    bounds_call_ = CRef<CDeferredCall<CListScrollView>>::Adopt(
        CDeferredCall<CListScrollView>::Create(this, &CListScrollView::UpdateBounds));
  }
  content->AddListener(bounds_call_.get(), kViewEventWidthChanged | kViewEventHeightChanged);
}

void CListScrollView::UpdateBounds() {
  const CView* view = GetView();
  const CView* content = content_;
  if (view == nullptr || content == nullptr) return;
  DRAG_LIMITS limits;
  limits.min_x = view->GetWidth() - content->GetWidth();
  limits.max_x = 0;
  limits.min_y = view->GetHeight() - content->GetHeight();
  limits.max_y = 0;
  scroller_.SetLimits(limits);
  // Content that shrank while scrolled to its end would leave an empty band: it moves back in.
  const int32_t axes = AxesOfMode(mode_);
  const int32_t x =
      DragsX(axes) ? ClampToLimits(content->GetX(), limits.min_x, limits.max_x) : content->GetX();
  const int32_t y =
      DragsY(axes) ? ClampToLimits(content->GetY(), limits.min_y, limits.max_y) : content->GetY();
  if (x != content->GetX() || y != content->GetY()) content_->SetPosition(x, y);
}

bool CListScrollView::GetThumb(int32_t* top, int32_t* length) const {
  const CView* view = GetView();
  const CView* content = content_;
  if (mode_ != kScrollModeVertical || view == nullptr || content == nullptr) return false;
  const int64_t shown = view->GetHeight();
  const int64_t whole = content->GetHeight();
  if (whole <= shown || shown <= 0) return false;
  // In 64 bits: the products of a long content and a tall viewport pass the 32-bit range; the
  // quotients are no longer than the content's position and the viewport's height.
  int64_t thumb = shown - (whole - shown) * shown / whole;
  if (thumb == 0) thumb = kShortestThumb;
  int64_t thumb_top = -(content->GetY() * shown / whole);
  if (thumb_top + thumb > shown) thumb_top = shown - thumb;
  *top = static_cast<int32_t>(thumb_top);
  *length = static_cast<int32_t>(thumb);
  return true;
}

void CListScrollView::Draw(SkCanvas* canvas) {
  int32_t top = 0;
  int32_t length = 0;
  if (!GetThumb(&top, &length)) return;
  const float left = static_cast<float>(GetView()->GetWidth() - kIndicatorInset);
  SkPaint paint;
  paint.setColor(kIndicatorColor);
  canvas->drawRect(SkRect::MakeLTRB(left, static_cast<float>(top), left + kIndicatorWidth,
                                    static_cast<float>(top + length)),
                   paint);
}

void CListScrollView::OnPointerDown(const POINTER_EVENT& event) {
  const CApplication* application = CApplication::GetInstance();
  const CView* view = GetView();
  // The event may come up from a row, in the row's coordinates; the viewport's own are needed.
  const int32_t x = application->GetPointerX() - view->GetScreenX();
  const int32_t y = application->GetPointerY() - view->GetScreenY();
  int32_t top = 0;
  int32_t length = 0;
  const int32_t width = view->GetWidth();
  thumb_dragging_ = GetThumb(&top, &length) && x > width - kIndicatorInset &&
                    x <= width - kIndicatorInset + static_cast<int32_t>(kIndicatorWidth) &&
                    y > top && y <= top + length;
  if (thumb_dragging_) {
    // The content moves against the thumb, by the ratio of the whole to the shown part.
    const CView* content = content_;
    const double ratio = static_cast<double>(content->GetHeight()) / view->GetHeight();
    scroller_.GetMover().SetFactor(1.0, -ratio);
  } else {
    scroller_.GetMover().SetFactor(1.0, 1.0);
  }
  scroller_.Begin(application->GetPointerX(), application->GetPointerY());
}

void CListScrollView::OnPointerUp(const POINTER_EVENT& event) {
  scroller_.End();
  CElement::OnPointerUp(event);
}

void CListScrollView::OnNotify(uint32_t code) {
  if (TravelsUp(code) && GetView() != nullptr) GetView()->PostNotify(code);
}
