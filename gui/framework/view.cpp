/*
 * Keeps a tree of views and turns it into pixels in two steps: Render draws dirty views into
 * layers of their own, and Compose puts those layers on a canvas from back to front. Setters
 * change a field and then ask the redraw manager for a repaint or a layout pass. A change of
 * position or size travels down as new screen positions and alignment, and up through
 * ChildGeometryChanged, where the parent may resize itself and run its layout. Input, focus and
 * timers go to the delegate. A parent holds a reference to its children, while a child has a plain
 * pointer back.
 */
#include "gui/framework/view.h"

#include <algorithm>

#include "gui/framework/application.h"
#include "gui/framework/deferred_action.h"
#include "gui/framework/element.h"
#include "gui/framework/layout.h"
#include "gui/framework/redraw_manager.h"
#include "gui/framework/ref_ptr.h"
#include "gui/framework/view_listener.h"
#include "gui/render/box_blur.h"
#include "gui/render/image_cache.h"
#include "gui/render/layer.h"
#include "include/core/SkCanvas.h"
#include "include/core/SkColorFilter.h"
#include "include/core/SkImage.h"
#include "include/core/SkPaint.h"

namespace {

constexpr uint8_t kOpaqueAlpha = 255;

// Returns null when the bitmap has no pixels to read; the callers then draw no image.
sk_sp<SkImage> ShareAsImage(const SkBitmap& bitmap) {
  SkPixmap pixmap;
  if (!bitmap.peekPixels(&pixmap)) return nullptr;
  // The image borrows the pixels; it is drawn at once and dropped.
  return SkImage::MakeFromRaster(pixmap, nullptr, nullptr);
}

}  // namespace

// Moves this reference from its view's list to that of another view. The links are in the
// reference itself, so leaving a list takes no search, and a dying view can find and clear what
// still points at it.
void CViewRef::Reset(CView* view) {
  if (view == view_) return;
  if (view_ != nullptr) {
    // Without a previous link this reference is the head of the list, so the view's own pointer
    // has to move on.
    if (previous_ != nullptr) {
      previous_->next_ = next_;
    } else {
      view_->references_ = next_;
    }
    if (next_ != nullptr) next_->previous_ = previous_;
    next_ = previous_ = nullptr;
  }
  view_ = view;
  if (view_ != nullptr) {
    next_ = view_->references_;
    if (next_ != nullptr) next_->previous_ = this;
    view_->references_ = this;
  }
}

// A view made with a parent belongs to it: the Release in RemoveChild gives up that one reference,
// so a caller that needs the view for longer has to retain it.
CView::CView(CView* parent) {
  if (parent == nullptr) return;
  parent->AddChild(this);
  --ref_count_;  // the parent's reference is now the only one
  background_color_ = 0;
  // Copied once; a later SetForegroundColor on the parent does not reach this view.
  foreground_color_ = parent->foreground_color_;
}

CView::~CView() {
  // Focus, capture, hover and timers forget the view before its element runs any more code.
  ClearReferences();
  while (first_child_ != nullptr) RemoveChild(first_child_);
  layer_.reset();
  cache_bitmap_.reset();
  if (parent_ != nullptr) parent_->Unlink(this);  // unsupported use; never a second release
  if (delegate_ != nullptr) {
    CElement* element = delegate_;
    // Cleared before the call, so that nothing SetView sets off can reach the element through this
    // view.
    delegate_ = nullptr;
    element->SetView(nullptr);
  }
  for (LISTENER_ENTRY& entry : listeners_) {
    if (entry.listener != nullptr) entry.listener->Release();
  }
  listeners_.clear();
  // The layout saw every child leave; only now does it go.
  if (layout_ != nullptr) layout_->Release();
  // The listeners, layout and element that ran above may have pointed new references at the view;
  // these are cleared as well.
  ClearReferences();
}

// Takes a reference out of the list completely before telling it, and reads the head again in each
// round, so ViewDestroyed may itself change the list.
void CView::ClearReferences() {
  while (references_ != nullptr) {
    CViewRef* reference = references_;
    references_ = reference->next_;
    if (references_ != nullptr) references_->previous_ = nullptr;
    reference->next_ = reference->previous_ = nullptr;
    reference->view_ = nullptr;
    reference->ViewDestroyed();
  }
}

// Tree.

void CView::SetDelegate(CElement* element) {
  delegate_ = element;
  if (element != nullptr) element->SetView(this);
}

// The last child is the frontmost one: Compose walks the list from the first child, HitTest from
// the last. Just the links are set, so the child must already be out of any list, and parent and
// reference count are the caller's business.
void CView::LinkLast(CView* child) {
  child->next_sibling_ = nullptr;
  child->previous_sibling_ = last_child_;
  if (last_child_ != nullptr) {
    last_child_->next_sibling_ = child;
  } else {
    first_child_ = child;
  }
  last_child_ = child;
}

// Puts the child behind its siblings, as it is then composed before them.
void CView::LinkFirst(CView* child) {
  child->previous_sibling_ = nullptr;
  child->next_sibling_ = first_child_;
  if (first_child_ != nullptr) {
    first_child_->previous_sibling_ = child;
  } else {
    last_child_ = child;
  }
  first_child_ = child;
}

// Changes the links alone: parent_, the reference count and the layout are left as they are.
// BringChildToFront and SendChildToBack rely on this to reorder a child without releasing it.
void CView::Unlink(CView* child) {
  if (child->previous_sibling_ != nullptr) {
    child->previous_sibling_->next_sibling_ = child->next_sibling_;
  } else {
    first_child_ = child->next_sibling_;
  }
  if (child->next_sibling_ != nullptr) {
    child->next_sibling_->previous_sibling_ = child->previous_sibling_;
  } else {
    last_child_ = child->previous_sibling_;
  }
  child->next_sibling_ = child->previous_sibling_ = nullptr;
}

// The child must not be in a parent's list, since nothing here takes it out of one. The layout is
// not told either; that is a separate call, LayoutChildAdded.
CView* CView::AddChild(CView* child) {
  if (child == nullptr) return nullptr;
  LinkLast(child);
  child->SetParent(this);
  child->Retain();
  child->RepaintSubtree();
  return child;
}

void CView::LayoutChildAdded(CView* child) {
  if (layout_ != nullptr) layout_->ChildAdded(this, child);
}

void CView::RemoveChild(CView* child) {
  if (child == nullptr || child->parent_ != this) return;
  if (layout_ != nullptr) layout_->ChildRemoved(this, child);
  // Done while the child is still linked, because the way to the caches that show it leads through
  // its parent_.
  child->RepaintSubtree();
  Unlink(child);
  child->SetParent(nullptr);
  // Comes last, as this may be the child's last reference.
  child->Release();
}

void CView::BringChildToFront(CView* child) {
  if (child == nullptr || child->parent_ != this || child == last_child_) return;
  Unlink(child);
  LinkLast(child);
  child->RepaintSubtree();
}

void CView::BringToFront() {
  if (parent_ == nullptr) return;
  parent_->BringChildToFront(this);
  // Sent even if the view was in front already, when BringChildToFront returns without doing
  // anything. SendToBack has no such event.
  NotifyListeners(kViewEventBroughtToFront);
}

void CView::SendChildToBack(CView* child) {
  if (child == nullptr || child->parent_ != this || child == first_child_) return;
  Unlink(child);
  LinkFirst(child);
  child->RepaintSubtree();
}

void CView::SendToBack() {
  if (parent_ != nullptr) parent_->SendChildToBack(this);
}

// Tests the view itself, then its children from back to front with their subtrees; of views with
// the same id, the first on this way is returned.
CView* CView::FindViewById(uint32_t id) {
  if (id_ == id) return this;
  for (CView* child = first_child_; child != nullptr; child = child->next_sibling_) {
    if (CView* found = child->FindViewById(id)) return found;
  }
  return nullptr;
}

// Climbs from `view` to the root, so a view contains itself, and the answer for null is false.
bool CView::Contains(const CView* view) const {
  for (; view != nullptr; view = view->parent_) {
    if (view == this) return true;
  }
  return false;
}

// Positions normally count from the parent. A parent's child_origin_ takes its place for a child
// that has no origin yet and whose keep_origin_ is off. Removal passes null and so clears the
// origin: x and y then count from the screen's corner, and a child added again can take up a
// child_origin_.
void CView::SetParent(CView* parent) {
  parent_ = parent;
  if (parent != nullptr && parent->child_origin_ != nullptr && origin_ == nullptr &&
      !keep_origin_) {
    SetOrigin(parent->child_origin_);
  } else {
    SetOrigin(parent);
  }
}

// Position and size.

SkRect CView::GetBounds() const {
  return SkRect::MakeLTRB(static_cast<float>(screen_x_), static_cast<float>(screen_y_),
                          static_cast<float>(screen_x_) + static_cast<float>(width_),
                          static_cast<float>(screen_y_) + static_cast<float>(height_));
}

// The right and bottom edges are outside: a view at 10 with a width of 5 contains x from 10 to 14,
// so views side by side share no point.
bool CView::ContainsPoint(int32_t x, int32_t y) const {
  return screen_x_ <= x && x < screen_x_ + width_ && screen_y_ <= y && y < screen_y_ + height_;
}

bool CView::IntersectsScreen() const {
  CView* screen = ScreenView();
  if (screen == nullptr) return false;
  SkRect bounds = GetBounds();
  return bounds.intersect(screen->GetBounds());
}

void CView::SetOrigin(CView* origin) {
  origin_ = origin;
  CRedrawManager::GetInstance()->RequestLayout(this);
  // Setting the same x and y again recomputes the screen position from the new origin, moves the
  // subtree along and sends the X and Y events.
  SetX(x_);
  SetY(y_);
}

// Adds to the stored screen position of the origin, which has to be up to date: an origin at 100
// and an x_ of 20 give 120. UpdateSubtreePositions therefore updates a view before it goes on to
// that view's children.
void CView::UpdateScreenPosition() {
  const CView* origin = origin_;
  screen_x_ = (origin != nullptr ? origin->screen_x_ : 0) + x_;
  screen_y_ = (origin != nullptr ? origin->screen_y_ : 0) + y_;
}

void CView::UpdateSubtreePositions() {
  for (CView* child = first_child_; child != nullptr; child = child->next_sibling_) {
    child->UpdateScreenPosition();
    // A child that was outside the screen was not rendered and is still dirty; once a move brings
    // it in, a pass is requested. For a dirty child that is outside, CheckOffscreen drops the
    // layers.
    if (child->dirty_ && !child->CheckOffscreen()) {
      CRedrawManager::GetInstance()->RequestLayout(child);
    }
    child->UpdateSubtreePositions();
  }
}

// Goes up to the root, because a cache holds the pixels of a whole subtree: one changed view makes
// the caches of its ancestors stale too.
void CView::InvalidateCachesFrom(CView* view) {
  for (; view != nullptr; view = view->parent_) {
    if (view->cache_subtree_) view->cache_valid_ = false;
  }
}

// The event and the delegate's call come even when the value is the same. The parent hears of a
// real change alone, so a layout that sets a child to the position it already has does not start
// itself again.
void CView::AfterMove(bool changed, uint64_t event, bool x_axis) {
  NotifyListeners(event);
  if (delegate_ != nullptr) {
    if (x_axis) {
      delegate_->OnXChanged();
    } else {
      delegate_->OnYChanged();
    }
  }
  if (changed && parent_ != nullptr) parent_->ChildGeometryChanged(!layout_ignored_);
}

void CView::SetX(int32_t x) { MoveTo(x, y_, true, false); }

void CView::SetY(int32_t y) { MoveTo(x_, y, false, true); }

void CView::SetPosition(int32_t x, int32_t y) { MoveTo(x, y, true, true); }

void CView::MoveTo(int32_t x, int32_t y, bool x_event, bool y_event) {
  const bool x_changed = x != x_;
  const bool y_changed = y != y_;
  // Repainted twice: this call covers the area that the subtree leaves, the one after the move
  // covers the area that it enters.
  RepaintSubtree();
  x_ = x;
  y_ = y;
  UpdateScreenPosition();
  UpdateSubtreePositions();
  RepaintSubtree();
  InvalidateCachesFrom(parent_);
  if (x_event) AfterMove(x_changed, kViewEventXChanged, true);
  if (y_event) AfterMove(y_changed, kViewEventYChanged, false);
}

void CView::AfterResize(bool changed, uint64_t event, bool width) {
  if (layout_ != nullptr) layout_->Layout(this);
  if (parent_ != nullptr) parent_->RunLayout();
  // A layer of the size the view has again keeps its pixels: making one costs an allocation and a
  // clear, and the next render draws it over all the same. A layer that keeps its content between
  // renders starts clear after any resize, as it always has.
  const bool layer_fits =
      layer_ != nullptr && layer_->GetWidth() == width_ && layer_->GetHeight() == height_;
  if (!layer_fits || keep_layer_content_) layer_.reset();  // made again by the next render
  // An image shown in place of a layer must have exactly the view's size. When it no longer has,
  // the next render stretches it into a layer.
  if (image_is_layer_ && (image_.width() != width_ || image_.height() != height_)) {
    image_is_layer_ = false;
  }
  // Centred and far-edge positions depend on sizes: the view's own changes with its new size, and
  // those of its children with their parent's.
  ApplyAlignmentToSubtree();
  CRedrawManager::GetInstance()->RequestLayout(this);
  Repaint();
  NotifyListeners(event);
  if (delegate_ != nullptr) {
    if (width) {
      delegate_->OnWidthChanged();
    } else {
      delegate_->OnHeightChanged();
    }
  }
  if (changed && parent_ != nullptr) parent_->ChildGeometryChanged(!layout_ignored_);
  // Last, because it judges the view by its new bounds and may move it, which sends further
  // events.
  if (keep_inside_) KeepInsideClipArea();
}

void CView::SetWidth(int32_t width) {
  const bool changed = width != width_;
  // Marks the old area; AfterResize marks the new one.
  Repaint();
  width_ = width;
  AfterResize(changed, kViewEventWidthChanged, true);
}

void CView::SetHeight(int32_t height) {
  const bool changed = height != height_;
  Repaint();
  height_ = height;
  AfterResize(changed, kViewEventHeightChanged, false);
}

// Each axis is treated by itself, and a value outside the three cases leaves the coordinate as it
// was set. Margins count at the near and far edges, not when centring.
void CView::ApplyAlignment() {
  if (parent_ == nullptr) return;
  switch (horizontal_alignment_) {
    case kAlignNearEdge:
      SetX(margin_x_);
      break;
    case kAlignCentre:
      SetX((parent_->width_ - width_) / 2);
      break;
    case kAlignFarEdge:
      // A parent 200 wide, a margin of 10 and a width of 50 give x 140, which leaves 10 free on
      // the far side.
      SetX(parent_->width_ - margin_x_ - width_);
      break;
    default:
      break;
  }
  switch (vertical_alignment_) {
    case kAlignNearEdge:
      SetY(margin_y_);
      break;
    case kAlignCentre:
      SetY((parent_->height_ - height_) / 2);
      break;
    case kAlignFarEdge:
      SetY(parent_->height_ - margin_y_ - height_);
      break;
    default:
      break;
  }
}

void CView::ApplyAlignmentToSubtree() {
  ApplyAlignment();
  for (CView* child = first_child_; child != nullptr; child = child->next_sibling_) {
    child->ApplyAlignmentToSubtree();
  }
}

void CView::SetHorizontalAlignment(int32_t alignment) {
  horizontal_alignment_ = alignment;
  ApplyAlignmentToSubtree();
  CRedrawManager::GetInstance()->RequestLayout(this);
}

void CView::SetVerticalAlignment(int32_t alignment) {
  vertical_alignment_ = alignment;
  ApplyAlignmentToSubtree();
  CRedrawManager::GetInstance()->RequestLayout(this);
}

// Redraw.

void CView::Repaint() {
  CRedrawManager::GetInstance()->InvalidateView(this);
  // Starts at the parent, as the view's own cache still holds the right pixels. Code that changes
  // those pixels, such as RenderLayer, starts at the view itself.
  InvalidateCachesFrom(parent_);
}

void CView::RepaintSubtree() {
  // A hidden view covers nothing, so a caller that hides or shows one must call this while
  // visible_ is true.
  if (!visible_) return;
  if (CRedrawManager::GetInstance()->IsScreenDirty()) {
    // Nothing more to paint: only the caches that the repaints would have dropped still go.
    InvalidateCachesFrom(parent_);
    DropSubtreeCaches();
    return;
  }
  Repaint();
  for (CView* child = first_child_; child != nullptr; child = child->next_sibling_) {
    child->RepaintSubtree();
  }
}

void CView::DropSubtreeCaches() {
  for (CView* child = first_child_; child != nullptr; child = child->next_sibling_) {
    if (!child->visible_) continue;
    // The repaint of a visible child would have dropped this cache; a view without visible
    // children keeps its own, just as on the normal way.
    if (cache_subtree_) cache_valid_ = false;
    child->DropSubtreeCaches();
  }
}

// Unlike Repaint, which shows existing pixels again, this has the layer drawn anew: Render passes
// a dirty view on to RenderLayer if has_drawing_ is set.
void CView::Invalidate() {
  dirty_ = true;
  CRedrawManager::GetInstance()->RequestLayout(this);
}

// Requests no pass, unlike Invalidate, and the listeners run before dirty_ is set.
void CView::MarkForRender() {
  NotifyListeners(kViewEventMarkedForRender);
  dirty_ = true;
}

CView* CView::ScreenView() const { return CRedrawManager::GetInstance()->GetScreenView(); }

// More than a question: a view that is hidden or outside the screen gives up its layers and those
// of its subtree. The far edge still counts as inside: on a screen 800 wide, a view at x 800 keeps
// its layer and one at 801 does not. Without a screen view nothing counts as outside.
bool CView::CheckOffscreen() {
  CView* screen = ScreenView();
  if (screen == nullptr) return false;
  const bool outside = !visible_ || (screen_x_ < 0 && screen_x_ + width_ < 0) ||
                       screen_x_ > screen->width_ || (screen_y_ < 0 && screen_y_ + height_ < 0) ||
                       screen_y_ > screen->height_;
  if (outside) ReleaseLayers();
  return outside;
}

void CView::ReleaseLayers() {
  // A view that had no pixels to lose does not become dirty here; the others must be drawn again
  // when they return.
  if (layer_ != nullptr || image_is_layer_) {
    dirty_ = true;
    layer_.reset();
    image_is_layer_ = false;
  }
  for (CView* child = first_child_; child != nullptr; child = child->next_sibling_) {
    child->ReleaseLayers();
  }
}

uint32_t* CView::LockLayerPixels() {
  has_drawing_ = true;
  layer_blank_ = false;  // the caller writes pixels that the view does not see
  // The caller's pixels go into a layer, so the image can no longer stand in for it.
  image_is_layer_ = false;
  if (layer_ == nullptr) layer_ = CLayer::Create(width_, height_, opaque_);
  // Null when no layer could be made; the caller has to check.
  return layer_ != nullptr ? layer_->GetPixels() : nullptr;
}

void CView::Render() {
  if (CheckOffscreen()) return;
  // has_drawing_ stays off until a setter gives the view something to draw or its pixels are
  // locked. Until then the view just passes the call on to its children.
  if (dirty_ && has_drawing_) RenderLayer();
  // Children under one that hides the whole screen stay dirty until they are uncovered.
  const CView* screen = ScreenView();
  CView* first = screen != nullptr ? FirstChildShownIn(screen->GetBounds()) : first_child_;
  for (CView* child = first; child != nullptr; child = child->next_sibling_) {
    child->Render();
  }
}

// Ends in one of three ways: the image stands in for the layer, the view keeps no layer because
// nothing would be drawn, or a layer is reused or made and gets background, image and delegate in
// that order. In all three the view is repainted and clean afterwards, and its own cache and those
// above it are dropped.
void CView::RenderLayer() {
  sk_sp<SkImage> image = draw_image_ && !image_.drawsNothing() ? ShareAsImage(image_) : nullptr;
  // The image is stretched over the whole layer; with nothing beneath it, it takes the place of
  // every pixel as it is drawn.
  const bool image_replaces_layer =
      image != nullptr && background_color_ == 0 && scale_ == 1.0f && !keep_layer_content_;
  // Of the view's own size, and with nothing drawn over it, the image is shown as it is: a layer
  // would only hold a copy of it.
  image_is_layer_ = image_replaces_layer && !opaque_ && image_.width() == width_ &&
                    image_.height() == height_ && (delegate_ == nullptr || !delegate_->MayDraw());
  if (image_is_layer_) {
    layer_.reset();
    layer_blank_ = false;
  }
  // Containers often draw nothing at all: background, image and delegate all leave the layer
  // clear, and a blank layer is never composed. Such a view keeps no layer, which spares a
  // screen-sized allocation and clear for each full-screen container.
  const bool drawn = background_color_ != 0 || (draw_image_ && !image_.drawsNothing()) ||
                     keep_layer_content_ || (delegate_ != nullptr && delegate_->MayDraw());
  if (!drawn && !opaque_ && !color_matrix_enabled_) {
    layer_.reset();
    image_is_layer_ = false;
    layer_blank_ = true;
    // Repainted even so, since what the view showed until now has to go from the screen.
    Repaint();
    dirty_ = false;
    InvalidateCachesFrom(this);
    return;
  }
  // An opaque background leaves no pixel of the layer transparent, so the layer may be opaque.
  const bool opaque_layer = opaque_ || SkColorGetA(background_color_) == SK_AlphaOPAQUE;
  if (layer_ != nullptr && layer_->IsOpaque() != opaque_layer && !keep_layer_content_) {
    // Drawn over whole below, as a new layer would be: an opaque background covers every pixel,
    // and a layer that stops being opaque is cleared first.
    layer_->SetOpaque(opaque_layer);
    // Takes away the shortcut for blank layers, so a layer that stops being opaque does get the
    // clear below.
    layer_blank_ = false;
  }
  if (layer_ == nullptr && !image_is_layer_) layer_ = CLayer::Create(width_, height_, opaque_layer);
  if (layer_ != nullptr) {
    SkCanvas* canvas = layer_->GetCanvas();
    // A layer left blank by its last render is clear already, and an opaque background or such an
    // image overwrites every pixel: clearing then would only cost a pass over the pixels.
    if (!keep_layer_content_ && !layer_blank_ && SkColorGetA(background_color_) != SK_AlphaOPAQUE &&
        !image_replaces_layer) {
      canvas->clear(SK_ColorTRANSPARENT);
    }
    // The canvas lives on with the layer, so the scale must be undone before the next render uses
    // it.
    canvas->save();
    if (scale_ != 1.0f) canvas->scale(scale_, scale_);
    if (background_color_ != 0) {
      SkPaint paint;
      paint.setColor(background_color_);
      // drawPaint fills the whole layer at any scale, which is why an opaque background needs no
      // clear.
      canvas->drawPaint(paint);
    }
    if (image != nullptr) {
      SkPaint replace;
      // kSrc writes the image's pixels with their alpha instead of blending them, so old content
      // cannot show through.
      replace.setBlendMode(SkBlendMode::kSrc);
      canvas->drawImageRect(image, SkRect::MakeIWH(image_.width(), image_.height()),
                            SkRect::MakeIWH(width_, height_), SkSamplingOptions(),
                            image_replaces_layer ? &replace : nullptr,
                            SkCanvas::kStrict_SrcRectConstraint);
    }
    if (delegate_ != nullptr) delegate_->Draw(canvas);
    canvas->restore();
    // A layer that was drawn into may still be all transparent; composing it would blend whole
    // rectangles of transparent pixels into every repaint beneath it.
    layer_blank_ = !opaque_ && layer_->IsBlank();
  }
  // A view of no area has no layer and nothing to show; it is clean all the same.
  Repaint();
  dirty_ = false;
  InvalidateCachesFrom(this);
}

// Draws the part of `bitmap` that lies in `area`. Bounds and area are screen coordinates; dx and
// dy are the screen position of the canvas's corner. A view at x 100 and an area from 130 to 180
// give the bitmap columns 30 to 80, drawn at 130 to 180 with dx 0, or at 10 to 60 with dx 120.
void CView::DrawLayerPart(SkCanvas* canvas, const SkBitmap& bitmap, const SkRect& bounds,
                          const SkRect& area, int32_t dx, int32_t dy) const {
  SkRect part = bounds;
  // A rotated view lands elsewhere than its bounds; the caller's clip limits the work then.
  if (rotation_ == 0 && !part.intersect(area)) return;
  const int32_t left = static_cast<int32_t>(part.left()) - screen_x_;
  const int32_t top = static_cast<int32_t>(part.top()) - screen_y_;
  const SkIRect source = SkIRect::MakeXYWH(left, top, static_cast<int32_t>(part.width()),
                                           static_cast<int32_t>(part.height()));
  if (source.isEmpty()) return;
  sk_sp<SkImage> image = ShareAsImage(bitmap);
  if (image == nullptr) return;
  const SkRect destination = SkRect::Make(source.makeOffset(screen_x_ - dx, screen_y_ - dy));
  const uint8_t alpha = GetEffectiveAlpha();
  SkPaint paint;
  const SkPaint* paint_to_use = nullptr;
  if (alpha != kOpaqueAlpha || color_matrix_enabled_) {
    paint.setAlpha(alpha);
    if (color_matrix_enabled_) paint.setColorFilter(SkColorFilters::Matrix(color_matrix_));
    paint_to_use = &paint;
  }
  canvas->drawImageRect(image, SkRect::Make(source), destination, SkSamplingOptions(), paint_to_use,
                        SkCanvas::kStrict_SrcRectConstraint);
}

bool CView::ShowsLayer() const {
  // A colour matrix may give colour to transparent pixels, so its layer is always drawn.
  return (layer_ != nullptr || image_is_layer_) && (!layer_blank_ || color_matrix_enabled_);
}

// Call it when ShowsLayer is true; otherwise there may be neither an image nor a layer to return.
const SkBitmap& CView::LayerBitmap() const {
  return image_is_layer_ ? image_ : layer_->GetBitmap();
}

// Says no in doubt: a rotation, a colour matrix or an ancestor that is not fully opaque is enough.
// A wrong no costs the drawing of covered siblings, while a wrong yes would leave out views that
// show.
bool CView::HidesArea(const SkRect& area) const {
  // A view not yet rendered is judged by the layer it is about to get, which its opaque
  // background fills.
  const bool fills_layer =
      layer_ != nullptr || image_is_layer_ ? !layer_blank_ : dirty_ && has_drawing_;
  return visible_ && rotation_ == 0 && !color_matrix_enabled_ &&
         SkColorGetA(background_color_) == SK_AlphaOPAQUE && GetEffectiveAlpha() == kOpaqueAlpha &&
         fills_layer && GetBounds().contains(area);
}

// Later children lie in front, so the last one that hides the area is where drawing can start. If
// the second of three children hides it, the first is skipped; if none does, the walk starts at
// the first.
CView* CView::FirstChildShownIn(const SkRect& area) const {
  CView* first = first_child_;
  for (CView* child = first_child_; child != nullptr; child = child->next_sibling_) {
    if (child->HidesArea(area)) first = child;
  }
  return first;
}

// Composes the subtree into a bitmap of the view's size, whose corner is the view's own. Returns
// false for a view of no area or when the allocation fails; Compose then draws layer and children
// directly.
bool CView::BuildCache() {
  cache_bitmap_.reset();
  if (width_ <= 0 || height_ <= 0 || !cache_bitmap_.tryAllocN32Pixels(width_, height_)) {
    cache_bitmap_.reset();
    return false;
  }
  cache_bitmap_.eraseColor(SK_ColorTRANSPARENT);
  SkCanvas cache_canvas(cache_bitmap_);
  const SkRect bounds = GetBounds();
  if (ShowsLayer()) {
    if (sk_sp<SkImage> image = ShareAsImage(LayerBitmap())) {
      // Drawn without the view's own alpha and colour matrix, which DrawLayerPart applies when it
      // draws the cache.
      cache_canvas.drawImage(image, 0, 0);
    }
  }
  for (CView* child = first_child_; child != nullptr; child = child->next_sibling_) {
    child->Compose(&cache_canvas, bounds, screen_x_, screen_y_);
  }
  cache_valid_ = true;
  return true;
}

// Draws the view and then its children into a canvas whose corner lies at the screen position dx,
// dy. `area` is the part of the screen, in screen coordinates, that is wanted.
void CView::Compose(SkCanvas* canvas, const SkRect& area, int32_t dx, int32_t dy) {
  if (!visible_) return;
  SkRect clip = area;
  if (blur_behind_) {
    CRedrawManager* manager = CRedrawManager::GetInstance();
    const SkBitmap& back_buffer = manager->GetBackBuffer();
    if (CView* screen = ScreenView(); screen != nullptr && !back_buffer.drawsNothing()) {
      // Blurs the back buffer as it stands, before this view is drawn. The blur covers the whole
      // screen, so the clip grows from `area` to the screen, for the children too.
      BoxBlurBitmap(static_cast<uint32_t*>(back_buffer.getPixels()), screen->width_,
                    screen->height_);
      clip = screen->GetBounds();
    }
  }
  const SkRect bounds = GetBounds();
  SkRect visible_part = bounds;
  const bool meets_area = visible_part.intersect(clip);
  // Children may reach outside their parent unless it clips them, so only a clipping view that
  // misses the area ends the walk.
  if (!meets_area && (clip_children_ || first_child_ == nullptr) && rotation_ == 0) return;
  // Only the part of the area on the screen decides which children are hidden, as in Render.
  SkRect shown = clip;
  if (const CView* screen = ScreenView();
      screen != nullptr && !shown.intersect(screen->GetBounds())) {
    // intersect leaves its rectangle unchanged when the two do not meet, so it has to be emptied
    // by hand.
    shown.setEmpty();
  }
  // Render left this view dirty while it was covered; uncovered by a change that asked for no
  // render (a fade, say), it is drawn in the next pass.
  if (dirty_ && has_drawing_ && SkRect::Intersects(bounds, shown)) {
    CApplication::GetInstance()->RequestLayoutPhase();
  }

  canvas->save();
  // Set before the rotation, so the clip is the unrotated bounds, moved from screen to canvas
  // coordinates.
  if (clip_children_) canvas->clipRect(bounds.makeOffset(-dx, -dy));
  if (rotation_ != 0) {
    // The pivot counts from the view's corner: 50 in a view at screen x 200 turns it about canvas
    // x 250 when dx is 0.
    canvas->rotate(static_cast<float>(rotation_), static_cast<float>(pivot_x_ + screen_x_ - dx),
                   static_cast<float>(pivot_y_ + screen_y_ - dy));
  }
  // A valid cache stands for the layer and the whole subtree, so the children are not walked at
  // all. A stale one is built again here, on its first use.
  if (cache_subtree_ && (cache_valid_ || BuildCache())) {
    DrawLayerPart(canvas, cache_bitmap_, bounds, clip, dx, dy);
  } else {
    if (ShowsLayer()) DrawLayerPart(canvas, LayerBitmap(), bounds, clip, dx, dy);
    // Setup keeps its windows built and stacked; only those above the top opaque one show.
    for (CView* child = FirstChildShownIn(shown); child != nullptr; child = child->next_sibling_) {
      child->Compose(canvas, clip, dx, dy);
    }
  }
  // Ends the clip and the rotation, which would otherwise reach the siblings drawn next.
  canvas->restore();
}

// Listeners.

CViewListener* CView::AddListener(CViewListener* listener, uint64_t mask) {
  if (listener == nullptr) return nullptr;
  // Takes a slot that RemoveListener emptied, so that adding and removing in turn does not
  // lengthen the list.
  auto empty = std::find_if(listeners_.begin(), listeners_.end(),
                            [](const LISTENER_ENTRY& entry) { return entry.listener == nullptr; });
  if (empty != listeners_.end()) {
    *empty = {listener, mask};
  } else {
    listeners_.push_back({listener, mask});
  }
  // The list has a reference of its own, given back by RemoveListener or by the destructor.
  listener->Retain();
  return listener;
}

CDeferredAction* CView::AddObserver(CDeferredAction* observer, uint64_t mask) {
  AddListener(observer, mask);
  return observer;
}

// Takes out one entry per call; a listener that was added twice stays registered once.
void CView::RemoveListener(CViewListener* listener) {
  for (LISTENER_ENTRY& entry : listeners_) {
    if (entry.listener == listener && listener != nullptr) {
      // Emptied, not erased: NotifyListeners may be walking the list, and erasing would shift an
      // entry past its index.
      entry.listener = nullptr;
      listener->Release();
      return;
    }
  }
}

void CView::NotifyListeners(uint64_t event) {
  // By index: a listener may register others while it runs.
  for (size_t i = 0; i < listeners_.size(); ++i) {
    // Copied out of the vector, because a listener added during Invoke may make it move its
    // entries.
    CViewListener* listener = listeners_[i].listener;
    if (listener == nullptr || (listeners_[i].mask & event) == 0) continue;
    // Held during the call, as the listener may remove itself and so lose its last other
    // reference.
    listener->Retain();
    listener->Invoke();
    listener->Release();
  }
}

// Layout.

CLayout* CView::SetLayout(CLayout* layout) {
  // Null asks for the present layout and does not remove it.
  if (layout == nullptr) return layout_;
  // Retained before the old one is released, so that setting the same layout again cannot destroy
  // it.
  layout->Retain();
  if (layout_ != nullptr) layout_->Release();
  layout_ = layout;
  layout_->Layout(this);
  return layout_;
}

void CView::RunLayout() {
  if (layout_ != nullptr) layout_->Layout(this);
  // Sent whether or not the view has a layout.
  NotifyListeners(kViewEventLayoutRun);
}

void CView::SizeToContent() {
  if (!fit_content_ && !fit_width_ && !fit_height_) return;
  // The extents count from the view's own corner: children that end at 80 and 120 give 120. Hidden
  // children do not count, and with no visible child both stay 0.
  int32_t right = 0;
  int32_t bottom = 0;
  for (CView* child = first_child_; child != nullptr; child = child->next_sibling_) {
    if (!child->visible_) continue;
    right = std::max(right, child->width_ + child->x_);
    bottom = std::max(bottom, child->height_ + child->y_);
  }
  if (right != width_ && (fit_content_ || fit_width_)) {
    SetWidth(right + padding_left_ + padding_right_);
  }
  if (bottom != height_ && (fit_content_ || fit_height_)) SetHeight(bottom);
}

void CView::ChildGeometryChanged(bool relayout) {
  // Comes before the layout, so that this works with the new size. A resize here tells the next
  // parent in turn through AfterResize, and so climbs the tree as long as sizes change.
  SizeToContent();
  if (relayout) RunLayout();
}

CView* CView::GetClipAncestor() {
  for (CView* view = parent_; view != nullptr; view = view->parent_) {
    if (view->clip_children_) return view;
  }
  // No ancestor clips, so the screen is the limit; this is null while there is no screen view.
  return ScreenView();
}

// Moves the view back by as much as it sticks out: one from 180 to 230 in an area that ends at 200
// moves by -30. The size stays as it is, and a view that sticks out on both sides is lined up at
// the left or top.
void CView::KeepInsideClipArea() {
  CView* ancestor = GetClipAncestor();
  if (ancestor == nullptr) return;
  const SkRect mine = GetBounds();
  const SkRect outer = ancestor->GetBounds();
  if (!mine.isEmpty() && !outer.isEmpty() && outer.contains(mine)) return;
  float dx = 0;
  if (outer.left() - mine.left() > 0) {
    dx = outer.left() - mine.left();
  } else if (outer.right() - mine.right() < 0) {
    dx = outer.right() - mine.right();
  }
  float dy = 0;
  if (outer.top() - mine.top() > 0) {
    dy = outer.top() - mine.top();
  } else if (outer.bottom() - mine.bottom() < 0) {
    dy = outer.bottom() - mine.bottom();
  }
  // The shift was measured on the screen but is a distance, so it applies to x_ and y_ as well,
  // whatever the origin.
  SetX(static_cast<int32_t>(static_cast<float>(x_) + dx));
  SetY(static_cast<int32_t>(static_cast<float>(y_) + dy));
}

// Notifications and keys.

void CView::Notify(uint32_t code) {
  if (delegate_ != nullptr) delegate_->OnNotify(code);
}

// Leaves out the view itself: the nearest ancestor with a delegate gets the code, and it goes no
// higher. Without such an ancestor the code is dropped.
void CView::PostNotify(uint32_t code) {
  for (CView* view = parent_; view != nullptr; view = view->parent_) {
    if (view->delegate_ != nullptr) {
      view->Notify(code);
      return;
    }
  }
}

void CView::BroadcastNotify(uint32_t code) {
  // A handler may give up the last other reference to this view, which is still needed for the
  // loops below.
  CRef<CView> self(this);
  Notify(code);
  // A handler may remove children; each one is held while it runs and skipped once it left.
  std::vector<CRef<CView>> children;
  for (CView* child = first_child_; child != nullptr; child = child->next_sibling_) {
    children.emplace_back(child);
  }
  for (const CRef<CView>& child : children) {
    if (child->parent_ == this) child->BroadcastNotify(code);
  }
}

bool CView::HandleKey(uint32_t action) {
  return delegate_ != nullptr && delegate_->HandleKey(action);
}

void CView::FocusIn() {
  if (delegate_ != nullptr) delegate_->OnFocusIn();
}

void CView::FocusOut() {
  if (delegate_ != nullptr) delegate_->OnFocusOut();
}

void CView::OnTimer(uint32_t id) {
  if (delegate_ != nullptr) delegate_->OnTimer(id);
}

// Pointer events.

void CView::OnPointerEvent(const POINTER_EVENT& event) {
  if (delegate_ != nullptr) delegate_->OnPointerEvent(event);
}

// A view without a delegate hands the press to its parent, and so on up to the nearest delegate.
// OnPointerUp, OnClickElsewhere, OnPointerOver and OnPointerLeave climb in the same way;
// OnPointerEvent, OnClick, OnThirdButton and OnPointerDrag end at the view.
void CView::OnPointerDown(const POINTER_EVENT& event) {
  if (delegate_ != nullptr) {
    delegate_->OnPointerDown(event);
  } else if (parent_ != nullptr) {
    parent_->OnPointerDown(event);
  }
}

void CView::OnPointerUp(const POINTER_EVENT& event) {
  if (delegate_ != nullptr) {
    delegate_->OnPointerUp(event);
  } else if (parent_ != nullptr) {
    parent_->OnPointerUp(event);
  }
}

void CView::OnClick(const POINTER_EVENT& event) {
  if (delegate_ != nullptr) delegate_->OnClick(event);
}

void CView::OnClickElsewhere(const POINTER_EVENT& event) {
  if (delegate_ != nullptr) {
    delegate_->OnClickElsewhere(event);
  } else if (parent_ != nullptr) {
    parent_->OnClickElsewhere(event);
  }
}

void CView::OnThirdButton(const POINTER_EVENT& event) {
  if (delegate_ != nullptr) delegate_->OnThirdButton(event);
}

void CView::OnPointerDrag(const POINTER_EVENT& event) {
  if (delegate_ != nullptr) delegate_->OnPointerDrag(event);
}

void CView::OnPointerOver(const POINTER_EVENT& event) {
  if (delegate_ != nullptr) {
    delegate_->OnPointerOver(event);
  } else if (parent_ != nullptr) {
    parent_->OnPointerOver(event);
  }
}

void CView::OnPointerLeave(const POINTER_EVENT& event) {
  if (delegate_ != nullptr) {
    delegate_->OnPointerLeave(event);
  } else if (parent_ != nullptr) {
    parent_->OnPointerLeave(event);
  }
}

// Asks the frontmost child first. A view that does not clip is searched even for a point outside
// its bounds, as children may reach beyond it. With `pointer_only`, a hit that does not accept the
// pointer is passed over for the next sibling behind; that test is made by the calling level, so
// the outermost call may still return such a view.
CView* CView::HitTest(int32_t x, int32_t y, bool pointer_only) {
  if (!visible_) return nullptr;
  if (!clip_children_ || ContainsPoint(x, y)) {
    for (CView* child = last_child_; child != nullptr; child = child->previous_sibling_) {
      CView* hit = child->HitTest(x, y, pointer_only);
      if (hit != nullptr && (!pointer_only || hit->accepts_pointer_)) return hit;
    }
  }
  return ContainsPoint(x, y) ? this : nullptr;
}

// Focus search and the current-child chain.

CView* CView::FindNextFocusable(CView* start) {
  for (CView* view = start; view != nullptr; view = view->next_sibling_) {
    // A hidden view is skipped together with its subtree, whereas one that is disabled or cannot
    // take focus still has its children searched. The search covers `start` and its later siblings
    // but does not climb to the parent.
    if (!view->visible_) continue;
    if (view->delegate_ != nullptr && view->focusable_ && view->enabled_) return view;
    if (CView* current = view->current_child_) {
      if (CView* found = FindNextFocusable(current)) return found;
    }
    // The search from the current child goes forward and misses the children before it, so the
    // full list is tried next.
    if (view->first_child_ != nullptr) {
      if (CView* found = FindNextFocusable(view->first_child_)) return found;
    }
  }
  return nullptr;
}

CView* CView::FindPreviousFocusable(CView* start) {
  for (CView* view = start; view != nullptr; view = view->previous_sibling_) {
    // Mirrors FindNextFocusable from back to front of the sibling list, but here too a view is
    // tested before its children.
    if (!view->visible_) continue;
    if (view->delegate_ != nullptr && view->focusable_ && view->enabled_) return view;
    if (CView* current = view->current_child_) {
      if (CView* found = FindPreviousFocusable(current)) return found;
    }
    if (view->last_child_ != nullptr) {
      if (CView* found = FindPreviousFocusable(view->last_child_)) return found;
    }
  }
  return nullptr;
}

// Puts the mark on the view at the end of the chain of current children. The former holder is
// cleared and told first, and marked_ is set before OnMarkChanged, so a delegate reads the new
// state. Without a current child nothing stays marked; with show_mark_ off the call changes
// nothing.
void CView::UpdateCurrentMark() {
  if (!show_mark_) return;
  if (CView* marked = marked_view_) {
    marked->marked_ = false;
    marked_view_ = nullptr;
    if (marked->delegate_ != nullptr) marked->delegate_->OnMarkChanged();
  }
  CView* view = current_child_;
  if (view == nullptr) return;
  while (view->current_child_ != nullptr) view = view->current_child_;
  marked_view_ = view;
  view->marked_ = true;
  if (view->delegate_ != nullptr) view->delegate_->OnMarkChanged();
}

// Look.

void CView::SetRotation(int32_t degrees) {
  // Repainted on both sides of the change, as the view covers other pixels before the turn than
  // after it.
  RepaintSubtree();
  rotation_ = degrees;
  RepaintSubtree();
  InvalidateCachesFrom(this);
}

void CView::SetPivotX(int32_t pivot) {
  RepaintSubtree();
  pivot_x_ = pivot;
  RepaintSubtree();
}

void CView::SetPivotY(int32_t pivot) {
  RepaintSubtree();
  pivot_y_ = pivot;
  RepaintSubtree();
}

void CView::SetAlpha(uint8_t alpha) {
  alpha_ = alpha;
  // The subtree is included because a child's effective alpha contains this one. Alpha is applied
  // in DrawLayerPart, so the layers need no new drawing.
  RepaintSubtree();
}

uint8_t CView::GetEffectiveAlpha() const {
  uint32_t alpha = alpha_;
  for (const CView* view = parent_; view != nullptr; view = view->parent_) {
    // Each step rounds down: 128 under a parent of 128 gives 128 * 128 / 255 = 64.
    alpha = alpha * view->alpha_ / kOpaqueAlpha;
  }
  return static_cast<uint8_t>(alpha);
}

void CView::SetBackgroundColor(uint32_t argb) {
  background_color_ = argb;
  // Render would pass the view over without this. It is set for colour 0 too, and RenderLayer then
  // finds out whether there is anything to draw.
  has_drawing_ = true;
  CRedrawManager::GetInstance()->RequestLayout(this);
}

void CView::SetForegroundColor(uint32_t argb) {
  foreground_color_ = argb;
  has_drawing_ = true;
  CRedrawManager::GetInstance()->RequestLayout(this);
}

void CView::SetCacheSubtree(bool cache) {
  cache_subtree_ = cache;
  // Dropped when switching on as well: InvalidateCachesFrom skips views that do not cache, so a
  // bitmap from an earlier time may have gone stale unnoticed.
  cache_valid_ = false;
  Repaint();
}

void CView::SetClipChildren(bool clip) {
  clip_children_ = clip;
  RepaintSubtree();
  CRedrawManager::GetInstance()->RequestLayout(this);
}

void CView::SetDrawShadow(bool draw) {
  draw_shadow_ = draw;
  // Switching off leaves has_drawing_ set, so a later render can still take the shadow out of the
  // layer. SetDrawFrame, SetDrawFill and SetDrawImage do the same.
  if (draw) has_drawing_ = true;
  CRedrawManager::GetInstance()->RequestLayout(this);
}

void CView::SetDrawFrame(bool draw) {
  draw_frame_ = draw;
  if (draw) has_drawing_ = true;
  CRedrawManager::GetInstance()->RequestLayout(this);
}

void CView::SetDrawFill(bool draw) {
  draw_fill_ = draw;
  if (draw) has_drawing_ = true;
  CRedrawManager::GetInstance()->RequestLayout(this);
}

void CView::SetVisible(bool visible) {
  if (!visible) RepaintSubtree();  // while it is still shown
  visible_ = visible;
  // RepaintSubtree ignores hidden views, so when showing, the flag has to be set before the call.
  if (visible) RepaintSubtree();
  CRedrawManager::GetInstance()->RequestLayout(this);
  if (layout_ != nullptr) layout_->Layout(this);
  if (parent_ != nullptr) parent_->RunLayout();
}

void CView::SetShadow(bool shadow) {
  Repaint();
  shadow_ = shadow;
  Repaint();
}

void CView::SetShadowSize(int32_t size) {
  Repaint();
  shadow_size_ = size;
  Repaint();
}

void CView::SetBlurBehind(bool blur) {
  blur_behind_ = blur;
  Repaint();
}

void CView::SetDrawImage(bool draw) {
  draw_image_ = draw;
  if (draw) has_drawing_ = true;
  Invalidate();
}

void CView::SetImageBitmap(const SkBitmap& image) {
  // Copying an SkBitmap shares its pixels and does not duplicate them.
  image_ = image;
  Invalidate();
}

void CView::SetImageFile(const char* file_name) {
  const SkBitmap* image = GetImageByFileName(GetDefaultImage(), file_name);
  // An image that is not found clears the view's image instead of leaving the former one; SetImage
  // and SetImageFromMemory do likewise.
  SetImageBitmap(image != nullptr ? *image : SkBitmap());
}

void CView::SetImage(const EFI_GUID& image_set, uint16_t id) {
  const SkBitmap* image = GetCachedImage(image_set, id);
  SetImageBitmap(image != nullptr ? *image : SkBitmap());
}

void CView::SetImageFromMemory(const void* pixels, size_t size, int32_t width, int32_t height,
                               const EFI_GUID& key) {
  const SkBitmap* image = SetImageFromPixels(GetDefaultImage(), pixels, size, width, height, key);
  SetImageBitmap(image != nullptr ? *image : SkBitmap());
}

void CView::SetColorMatrix(const float (&matrix)[kColorMatrixSize]) {
  std::copy(std::begin(matrix), std::end(matrix), std::begin(color_matrix_));
  // The matrix is applied while composing, so a repaint is enough, and while it is switched off
  // the new values change nothing on the screen.
  if (color_matrix_enabled_) Repaint();
}

void CView::SetColorMatrixEnabled(bool enabled) {
  color_matrix_enabled_ = enabled;
  // A view that draws nothing keeps no layer, but a colour matrix gives colour to its transparent
  // pixels: the layer is made by a render.
  if (enabled && has_drawing_ && layer_ == nullptr && !image_is_layer_) {
    CRedrawManager::GetInstance()->RequestLayout(this);
  }
  Repaint();
}

void CView::SetScale(float scale) {
  scale_ = scale;
  // RenderLayer draws the scale into the layer, so composing the old pixels again, as for alpha,
  // would not show it.
  CRedrawManager::GetInstance()->RequestLayout(this);
}
