#include "gui/framework/redraw_manager.h"

#include <vector>

#include "gui/framework/application.h"
#include "gui/framework/stage_marks.h"
#include "gui/framework/view.h"
#include "gui/render/screen_surface.h"
#include "include/core/SkCanvas.h"
#include "include/core/SkMatrix.h"
#include "include/core/SkRegion.h"

namespace {

// What the screen shows where no view draws.
constexpr SkColor kScreenBaseColor = 0xFF000000;
// A rotated view's rectangle is widened by this much, against rounding of the mapped corners.
constexpr float kRotationSlack = 1.0f;

bool Overlaps(const SkRect& a, const SkRect& b) {
  SkRect meet;
  return meet.intersect(a, b) && meet.width() > 0 && meet.height() > 0;
}

// Whether a visible view below `view` (itself included) blurs what lies behind it.
bool HasVisibleBlurBehind(const CView* view) {
  if (!view->IsVisible()) return false;
  if (view->GetBlurBehind()) return true;
  for (const CView* child = view->GetFirstChild(); child != nullptr;
       child = child->GetNextSibling()) {
    if (HasVisibleBlurBehind(child)) return true;
  }
  return false;
}

uint32_t RegionPixels(const SkRegion& region) {
  uint32_t pixels = 0;
  for (SkRegion::Iterator rects(region); !rects.done(); rects.next()) {
    pixels += static_cast<uint32_t>(rects.rect().width() * rects.rect().height());
  }
  return pixels;
}

SkRect RotatedAbout(const SkRect& rect, const CView* view) {
  SkMatrix rotation;
  rotation.setRotate(static_cast<float>(view->GetRotation()),
                     static_cast<float>(view->GetScreenX() + view->GetPivotX()),
                     static_cast<float>(view->GetScreenY() + view->GetPivotY()));
  const SkRect mapped = rotation.mapRect(rect);
  return SkRect::MakeLTRB(
      static_cast<float>(static_cast<int32_t>(mapped.left())) - kRotationSlack,
      static_cast<float>(static_cast<int32_t>(mapped.top())) - kRotationSlack,
      static_cast<float>(static_cast<int32_t>(mapped.right())) + kRotationSlack,
      static_cast<float>(static_cast<int32_t>(mapped.bottom())) + kRotationSlack);
}

// The screen rectangle that `view` may paint: its bounds with its shadow, turned with every
// rotation above it, as the canvas turns it.
SkRect PaintedRect(const CView* view) {
  SkRect rect = view->GetBounds();
  if (view->GetShadow()) {
    const float grow = static_cast<float>(view->GetShadowSize());
    rect.outset(grow, grow);
  }
  for (const CView* turned = view; turned != nullptr; turned = turned->GetParent()) {
    if (turned->GetRotation() != 0) rect.join(RotatedAbout(rect, turned));
  }
  return rect;
}

// What a turned view and its subtree may paint.
SkRect PaintedSubtreeRect(const CView* view) {
  SkRect rect = PaintedRect(view);
  for (const CView* child = view->GetFirstChild(); child != nullptr;
       child = child->GetNextSibling()) {
    if (child->IsVisible()) rect.join(PaintedSubtreeRect(child));
  }
  return rect;
}

// The visible turned views, outermost first (a turned view's subtree turns with it).
void CollectTurnedRects(const CView* view, std::vector<SkRect>* rects) {
  if (!view->IsVisible()) return;
  if (view->GetRotation() != 0) {
    rects->push_back(PaintedSubtreeRect(view));
    return;
  }
  for (const CView* child = view->GetFirstChild(); child != nullptr;
       child = child->GetNextSibling()) {
    CollectTurnedRects(child, rects);
  }
}

}  // namespace

CRedrawManager* CRedrawManager::GetInstance() {
  static CRedrawManager* manager = new CRedrawManager();
  return manager;
}

bool CRedrawManager::SetUp(CView* screen_view, CView* cursor_view, CView* tooltip_view) {
  screen_view_ = screen_view;
  cursor_view_ = cursor_view;
  tooltip_view_ = tooltip_view;
  dirty_count_ = 0;
  screen_dirty_ = false;
  screen_blurred_ = false;
  back_buffer_.reset();
  if (screen_view == nullptr) return false;
  screen_rect_ = screen_view->GetBounds();
  CApplication* application = CApplication::GetInstance();
  // The manager takes part in every pass for the life of the driver; a second start of the front
  // end finds it registered already.
  if (render_slot_ < 0) {
    render_slot_ = application->AddLoopPhaseHandler(this, kLoopPhaseRender, 0);
  }
  if (paint_slot_ < 0) paint_slot_ = application->AddLoopPhaseHandler(this, kLoopPhasePaint, 1);
  if (!back_buffer_.tryAllocN32Pixels(screen_view->GetWidth(), screen_view->GetHeight(), true)) {
    back_buffer_.reset();
    return false;
  }
  back_buffer_.eraseColor(kScreenBaseColor);
  return true;
}

void CRedrawManager::RequestLayout(CView* view) {
  view->MarkForRender();
  if (!layout_pending_) {
    CApplication::GetInstance()->RequestLayoutPhase();
    layout_pending_ = true;
  }
}

void CRedrawManager::InvalidateView(CView* view) {
  // Building a page moves and repaints each subtree many times; once the whole screen is to be
  // painted, those repaints cost a walk each and add nothing.
  if (screen_dirty_) return;
  CView* screen = screen_view_;
  if (screen == nullptr || !screen->Contains(view)) return;
  SkRect rect = PaintedRect(view);
  if (!Overlaps(rect, screen_rect_)) return;
  rect.intersect(screen_rect_);
  AddDirtyRect(rect);
  if (!paint_pending_) {
    CApplication::GetInstance()->RequestPaintPhase();
    paint_pending_ = true;
  }
}

void CRedrawManager::AddDirtyRect(SkRect rect) {
  for (int i = 0; i < dirty_count_; ++i) {
    if (!Overlaps(dirty_rects_[i], rect)) continue;
    SkRect& grown = dirty_rects_[i];
    grown.join(rect);
    grown.intersect(screen_rect_);
    // Joined entries stay in the list, empty, so the count does not change.
    for (int j = i + 1; j < dirty_count_; ++j) {
      if (Overlaps(dirty_rects_[j], grown)) {
        grown.join(dirty_rects_[j]);
        dirty_rects_[j].setEmpty();
      }
    }
    if (grown.contains(screen_rect_)) screen_dirty_ = true;
    return;
  }
  if (dirty_count_ == kMaxDirtyRects) {
    dirty_rects_[0] = screen_rect_;
    dirty_count_ = 1;
    screen_dirty_ = true;
    return;
  }
  dirty_rects_[dirty_count_++] = rect;
  if (rect.contains(screen_rect_)) screen_dirty_ = true;
}

void CRedrawManager::CoverTurnedViews() {
  std::vector<SkRect> turned;
  CollectTurnedRects(screen_view_, &turned);
  // Each turned view that the area meets joins it whole; a joined one may meet another.
  bool grown = true;
  while (grown && !screen_dirty_) {
    grown = false;
    for (SkRect& rect : turned) {
      if (rect.isEmpty() || !Overlaps(rect, screen_rect_)) continue;
      bool meets = false;
      for (int i = 0; i < dirty_count_ && !meets; ++i) meets = Overlaps(dirty_rects_[i], rect);
      if (!meets) continue;
      rect.intersect(screen_rect_);
      AddDirtyRect(rect);
      rect.setEmpty();
      grown = true;
    }
  }
}

void CRedrawManager::OnLoopPhase(uint32_t phase, uint32_t parameter) {
  if (phase == kLoopPhaseRender) {
    Render();
  } else if (phase == kLoopPhasePaint) {
    Paint();
  }
}

void CRedrawManager::Render() {
  if (CView* screen = screen_view_) screen->Render();
  layout_pending_ = false;
  MarkStage(kStageRendered);
}

void CRedrawManager::Paint() {
  CView* screen = screen_view_;
  if (screen != nullptr && !back_buffer_.drawsNothing() && dirty_count_ > 0) {
    // A blur reads the whole back buffer, so the whole picture under it must be fresh; once
    // nothing blurs any more, the whole picture is shown again without it.
    const bool blurred = HasVisibleBlurBehind(screen);
    if (blurred || screen_blurred_) {
      dirty_rects_[0] = screen_rect_;
      dirty_count_ = 1;
    }
    screen_blurred_ = blurred;
    // Where a clip cuts through a turned view, its edge pixels come out otherwise than where it
    // is drawn whole, so every turned view that the area meets is drawn whole.
    CoverTurnedViews();
    SkRegion dirty;
    for (int i = 0; i < dirty_count_; ++i) {
      if (!dirty_rects_[i].isEmpty()) dirty.op(dirty_rects_[i].round(), SkRegion::kUnion_Op);
    }
    SkCanvas canvas(back_buffer_);
    canvas.clipRegion(dirty);
    // What lies under the tree is the same in every pass, so a partial repaint equals a full one.
    canvas.drawColor(kScreenBaseColor, SkBlendMode::kSrc);
    const SkIRect bounds = dirty.getBounds();
    screen->Compose(&canvas, SkRect::Make(bounds), 0, 0);
    MarkStage(kStageComposed, RegionPixels(dirty));
    CScreenSurface::GetInstance()->FlushRects(dirty_count_, dirty_rects_, back_buffer_);
    MarkStage(kStagePainted, dirty.isRect() && bounds.contains(screen_rect_.round()) ? 1 : 0);
  }
  dirty_count_ = 0;
  paint_pending_ = false;
  screen_dirty_ = false;
}
