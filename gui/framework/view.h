// A node of the view tree, through which all drawing, hit testing, invalidation, focus search and
// notifications go. A view has a parent, an ordered list of children, a position relative to its
// origin view (normally the parent), a size, a cached screen position, an optional layer that
// holds its own drawing, and the flags that change how it is drawn, laid out, hit and focused.
//
// Drawing is two-phase, driven by the redraw manager: Render repaints the layer of every dirty
// view that draws; Compose copies the layers of the tree, back to front, into the back buffer
// inside the dirty area. Setters only record the change and ask for those phases.
//
// Ownership: a view is created with one reference; made with a parent, the parent holds the only
// one, and RemoveChild destroys the view, its subtree and their elements. A view without a parent
// belongs to whoever made it. Every weak reference to a view (CViewRef) is cleared when it dies.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "gui/framework/view_ref.h"
#include "include/core/SkBitmap.h"
#include "include/core/SkRect.h"
#include "uefi/base.h"

class CDeferredAction;
class CElement;
class CLayer;
class CLayout;
class CViewListener;
class SkCanvas;
struct POINTER_EVENT;

// Alignment of a view inside its parent, per axis.
enum ViewAlignment : int32_t {
  kAlignNearEdge = 0,  // margin from the left (top) edge
  kAlignCentre = 1,
  kAlignFarEdge = 2,  // margin from the right (bottom) edge
  kAlignNone = 3,
};

inline constexpr int kColorMatrixSize = 20;

class CView final {
 public:
  // With a parent, the parent takes the view over; without, the caller owns it.
  explicit CView(CView* parent);
  ~CView();
  CView(const CView&) = delete;
  CView& operator=(const CView&) = delete;

  void Retain() { ++ref_count_; }
  void Release() {
    if (--ref_count_ == 0) delete this;
  }
  int32_t GetReferenceCount() const { return ref_count_; }

  // Tree.
  CView* GetParent() const { return parent_; }
  CElement* GetDelegate() const { return delegate_; }
  // Makes `element` the delegate and hands it this view.
  void SetDelegate(CElement* element);
  // Appends `child` (not in another list) and takes a reference to it.
  CView* AddChild(CView* child);
  // Tells the layout that `child` was added.
  void LayoutChildAdded(CView* child);
  // Tells the layout, unlinks the child, repaints where it was and drops the reference.
  void RemoveChild(CView* child);
  void BringChildToFront(CView* child);
  void BringToFront();
  void SendChildToBack(CView* child);
  void SendToBack();
  CView* GetFirstChild() const { return first_child_; }
  CView* GetLastChild() const { return last_child_; }
  CView* GetNextSibling() const { return next_sibling_; }
  CView* GetPreviousSibling() const { return previous_sibling_; }
  CView* FindViewById(uint32_t id);
  // Whether `view` is this view or below it.
  bool Contains(const CView* view) const;

  // Position and size. The setters repaint the old and the new area and tell the delegate, the
  // listeners and the parent's layout.
  int32_t GetX() const { return x_; }
  int32_t GetY() const { return y_; }
  int32_t GetWidth() const { return width_; }
  int32_t GetHeight() const { return height_; }
  void SetX(int32_t x);
  void SetY(int32_t y);
  // Moves in one step, so that only the old and the new area are repainted.
  void SetPosition(int32_t x, int32_t y);
  void SetWidth(int32_t width);
  void SetHeight(int32_t height);
  int32_t GetScreenX() const { return screen_x_; }
  int32_t GetScreenY() const { return screen_y_; }
  int32_t CompareScreenX(const CView* other) const { return other->screen_x_ - screen_x_; }
  int32_t CompareScreenY(const CView* other) const { return other->screen_y_ - screen_y_; }
  SkRect GetBounds() const;
  bool ContainsPoint(int32_t x, int32_t y) const;
  bool IntersectsScreen() const;
  CView* GetOrigin() const { return origin_; }
  void SetOrigin(CView* origin);
  CView* GetChildOrigin() const { return child_origin_; }
  void SetChildOrigin(CView* origin) { child_origin_ = origin; }
  bool GetKeepOrigin() const { return keep_origin_; }
  void SetKeepOrigin(bool keep) { keep_origin_ = keep; }
  int32_t GetOffsetX() const { return offset_x_; }
  int32_t GetOffsetY() const { return offset_y_; }
  void SetOffsetX(int32_t offset) { offset_x_ = offset; }
  void SetOffsetY(int32_t offset) { offset_y_ = offset; }

  // Alignment in the parent.
  int32_t GetHorizontalAlignment() const { return horizontal_alignment_; }
  int32_t GetVerticalAlignment() const { return vertical_alignment_; }
  void SetHorizontalAlignment(int32_t alignment);
  void SetVerticalAlignment(int32_t alignment);
  int32_t GetMarginX() const { return margin_x_; }
  int32_t GetMarginY() const { return margin_y_; }
  void SetMarginX(int32_t margin) { margin_x_ = margin; }
  void SetMarginY(int32_t margin) { margin_y_ = margin; }

  // Redraw.
  // Adds the view's area (with everything drawn below it) to the dirty list.
  void Repaint();
  // Marks the layer for repainting and asks for a render pass.
  void Invalidate();
  void MarkForRender();
  bool IsDirty() const { return dirty_; }
  void InvalidateCache() { cache_valid_ = false; }
  void Render();
  // Draws the subtree into `canvas` inside `area` (screen pixels), shifted by (-dx, -dy). The
  // caller has clipped the canvas to what may change.
  void Compose(SkCanvas* canvas, const SkRect& area, int32_t dx, int32_t dy);
  void ReleaseLayers();
  bool CheckOffscreen();
  CLayer* GetLayer() const { return layer_.get(); }
  // Makes the layer if needed and returns its pixels (null when it cannot be made).
  uint32_t* LockLayerPixels();

  // Listeners.
  CViewListener* AddListener(CViewListener* listener, uint64_t mask);
  void RemoveListener(CViewListener* listener);
  void NotifyListeners(uint64_t event);
  // Deferred work for the events of `mask`: an event marks it and the deferred-update list runs
  // it once, however many events came. The view keeps a reference; the caller releases its own.
  CDeferredAction* AddObserver(CDeferredAction* observer, uint64_t mask);

  // Layout.
  CLayout* GetLayout() const { return layout_; }
  // Stores and retains a non-null layout (releasing the old one) and runs it once.
  CLayout* SetLayout(CLayout* layout);
  void RunLayout();
  void SizeToContent();
  void ChildGeometryChanged(bool relayout);
  void KeepInsideClipArea();
  CView* GetClipAncestor();

  // Notifications and keys.
  void Notify(uint32_t code);
  void PostNotify(uint32_t code);
  void BroadcastNotify(uint32_t code);
  bool HandleKey(uint32_t action);
  void FocusIn();
  void FocusOut();
  void OnTimer(uint32_t id);

  // Pointer events, with the position relative to this view.
  void OnPointerEvent(const POINTER_EVENT& event);
  void OnPointerDown(const POINTER_EVENT& event);
  void OnPointerUp(const POINTER_EVENT& event);
  void OnClick(const POINTER_EVENT& event);
  void OnClickElsewhere(const POINTER_EVENT& event);
  void OnThirdButton(const POINTER_EVENT& event);
  void OnPointerDrag(const POINTER_EVENT& event);
  void OnPointerOver(const POINTER_EVENT& event);
  void OnPointerLeave(const POINTER_EVENT& event);
  // With `pointer_only`, only views that accept the pointer are returned, besides this one.
  CView* HitTest(int32_t x, int32_t y, bool pointer_only);

  // Focus search and the current-child chain.
  CView* FindNextFocusable(CView* start);
  CView* FindPreviousFocusable(CView* start);
  CView* GetCurrentChild() const { return current_child_; }
  void SetCurrentChild(CView* child) { current_child_ = child; }
  void UpdateCurrentMark();
  CView* GetMarkedView() const { return marked_view_; }
  void SetMarkedView(CView* view) { marked_view_ = view; }
  bool GetShowMark() const { return show_mark_; }
  void SetShowMark(bool show) { show_mark_ = show; }
  bool IsMarked() const { return marked_; }
  void SetMarked(bool marked) { marked_ = marked; }

  // Look.
  uint32_t GetId() const { return id_; }
  void SetId(uint32_t id) { id_ = id; }
  // A value of the owner's, 0 at creation; unlike the id, nothing looks views up by it.
  int32_t GetTag() const { return tag_; }
  void SetTag(int32_t tag) { tag_ = tag; }
  int32_t GetRotation() const { return rotation_; }
  void SetRotation(int32_t degrees);
  int32_t GetPivotX() const { return pivot_x_; }
  int32_t GetPivotY() const { return pivot_y_; }
  void SetPivotX(int32_t pivot);
  void SetPivotY(int32_t pivot);
  uint8_t GetAlpha() const { return alpha_; }
  void SetAlpha(uint8_t alpha);
  uint8_t GetEffectiveAlpha() const;
  uint32_t GetBackgroundColor() const { return background_color_; }
  uint32_t GetForegroundColor() const { return foreground_color_; }
  void SetBackgroundColor(uint32_t argb);
  void SetForegroundColor(uint32_t argb);
  bool GetCacheSubtree() const { return cache_subtree_; }
  void SetCacheSubtree(bool cache);
  bool GetClipChildren() const { return clip_children_; }
  void SetClipChildren(bool clip);
  bool GetDrawShadow() const { return draw_shadow_; }
  bool GetDrawFrame() const { return draw_frame_; }
  bool GetDrawFill() const { return draw_fill_; }
  void SetDrawShadow(bool draw);
  void SetDrawFrame(bool draw);
  void SetDrawFill(bool draw);
  bool IsVisible() const { return visible_; }
  void SetVisible(bool visible);
  bool GetShadow() const { return shadow_; }
  void SetShadow(bool shadow);
  int32_t GetShadowSize() const { return shadow_size_; }
  void SetShadowSize(int32_t size);
  int32_t GetBlurStyle() const { return blur_style_; }
  void SetBlurStyle(int32_t style) { blur_style_ = style; }
  bool GetBlurBehind() const { return blur_behind_; }
  void SetBlurBehind(bool blur);
  bool GetDrawImage() const { return draw_image_; }
  void SetDrawImage(bool draw);
  // The picture drawn stretched over the view when draw image is set. The view shares the
  // bitmap's pixels, so they stay alive while it is shown.
  const SkBitmap& GetImage() const { return image_; }
  void SetImageBitmap(const SkBitmap& image);
  // The picture from the image caches (see gui/render/image_cache.h): by file name; by image-set
  // GUID and id (id 0: a firmware file's GUID); or made from 32-bit pixels and kept under `key`.
  // A picture that cannot be loaded shows the default image, or nothing.
  void SetImageFile(const char* file_name);
  void SetImage(const EFI_GUID& image_set, uint16_t id);
  void SetImageFromMemory(const void* pixels, size_t size, int32_t width, int32_t height,
                          const EFI_GUID& key);
  void SetColorMatrix(const float (&matrix)[kColorMatrixSize]);
  bool GetColorMatrixEnabled() const { return color_matrix_enabled_; }
  void SetColorMatrixEnabled(bool enabled);
  float GetScale() const { return scale_; }
  void SetScale(float scale);
  bool GetHasDrawing() const { return has_drawing_; }
  void SetHasDrawing(bool has) { has_drawing_ = has; }
  bool IsOpaque() const { return opaque_; }
  void SetOpaque(bool opaque) { opaque_ = opaque; }
  bool GetKeepLayerContent() const { return keep_layer_content_; }
  void SetKeepLayerContent(bool keep) { keep_layer_content_ = keep; }

  // Behaviour.
  bool IsFocusable() const { return focusable_; }
  void SetFocusable(bool focusable) { focusable_ = focusable; }
  bool GetKeyCapture() const { return key_capture_; }
  void SetKeyCapture(bool capture) { key_capture_ = capture; }
  bool IsEnabled() const { return enabled_; }
  void SetEnabled(bool enabled) { enabled_ = enabled; }
  bool GetAcceptsPointer() const { return accepts_pointer_; }
  void SetAcceptsPointer(bool accepts) { accepts_pointer_ = accepts; }
  // A hit target is a view at which the dispatcher's pointer hit test may stop.
  void SetHitTarget(bool target) { SetAcceptsPointer(target); }
  bool IsHitTarget() const { return accepts_pointer_; }
  bool IsLayoutIgnored() const { return layout_ignored_; }
  void SetLayoutIgnored(bool ignored) { layout_ignored_ = ignored; }
  int32_t GetPaddingLeft() const { return padding_left_; }
  int32_t GetPaddingRight() const { return padding_right_; }
  void SetPaddingLeft(int32_t padding) { padding_left_ = padding; }
  void SetPaddingRight(int32_t padding) { padding_right_ = padding; }
  bool GetFitContent() const { return fit_content_; }
  bool GetFitWidth() const { return fit_width_; }
  bool GetFitHeight() const { return fit_height_; }
  void SetFitContent(bool fit) { fit_content_ = fit; }
  void SetFitWidth(bool fit) { fit_width_ = fit; }
  void SetFitHeight(bool fit) { fit_height_ = fit; }
  bool GetKeepInside() const { return keep_inside_; }
  void SetKeepInside(bool keep) { keep_inside_ = keep; }

 private:
  friend class CViewRef;

  struct LISTENER_ENTRY {
    CViewListener* listener;
    uint64_t mask;
  };

  void SetParent(CView* parent);
  void Unlink(CView* child);
  void LinkLast(CView* child);
  void LinkFirst(CView* child);
  // Repaints this view and every visible view below it.
  void RepaintSubtree();
  void UpdateScreenPosition();
  void UpdateSubtreePositions();
  void InvalidateCachesFrom(CView* view);
  void ApplyAlignment();
  void ApplyAlignmentToSubtree();
  // Moves, repainting the subtree before and after, and reports the axes asked for.
  void MoveTo(int32_t x, int32_t y, bool x_event, bool y_event);
  void AfterMove(bool changed, uint64_t event, bool x_axis);
  void AfterResize(bool changed, uint64_t event, bool width);
  void RenderLayer();
  bool BuildCache();
  // Whether Compose draws the view's own layer: it has one and it shows something.
  bool ShowsLayer() const;
  // The pixels of the view's own layer: the layer's, or the image that stands for it.
  const SkBitmap& LayerBitmap() const;
  // Whether the view, composed, paints every pixel of `area` opaquely: an opaque background on
  // its layer, shown unrotated at full alpha and unfiltered over all of `area`.
  bool HidesArea(const SkRect& area) const;
  // The child from which composing `area` starts: the last one that hides it, since the children
  // before it are overdrawn there; the first child when none does.
  CView* FirstChildShownIn(const SkRect& area) const;
  // Drops the cache of each view of the subtree that has a shown child, as repainting each
  // view of the subtree does.
  void DropSubtreeCaches();
  void DrawLayerPart(SkCanvas* canvas, const SkBitmap& bitmap, const SkRect& bounds,
                     const SkRect& area, int32_t dx, int32_t dy) const;
  CView* ScreenView() const;
  // Forgets every weak reference to this view.
  void ClearReferences();

  CView* parent_ = nullptr;
  CView* first_child_ = nullptr;
  CView* last_child_ = nullptr;
  CView* next_sibling_ = nullptr;
  CView* previous_sibling_ = nullptr;
  CElement* delegate_ = nullptr;
  std::unique_ptr<CLayer> layer_;
  CLayout* layout_ = nullptr;  // one reference held
  SkBitmap cache_bitmap_;
  SkBitmap image_;
  std::vector<LISTENER_ENTRY> listeners_;
  CViewRef current_child_;
  CViewRef child_origin_;
  CViewRef origin_;
  CViewRef marked_view_;
  CViewRef* references_ = nullptr;  // head of the weak references to this view
  float scale_ = 1.0f;
  float color_matrix_[kColorMatrixSize] = {};
  uint32_t id_ = 0;
  int32_t tag_ = 0;
  int32_t ref_count_ = 1;
  int32_t screen_x_ = 0;
  int32_t screen_y_ = 0;
  int32_t x_ = 0;
  int32_t y_ = 0;
  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t offset_x_ = 0;
  int32_t offset_y_ = 0;
  int32_t rotation_ = 0;
  int32_t pivot_x_ = 0;
  int32_t pivot_y_ = 0;
  uint32_t background_color_ = 0;
  uint32_t foreground_color_ = 0;
  int32_t horizontal_alignment_ = kAlignNone;
  int32_t vertical_alignment_ = kAlignNone;
  int32_t blur_style_ = 0;
  int32_t shadow_size_ = 0;
  int32_t margin_x_ = 0;
  int32_t margin_y_ = 0;
  int32_t padding_left_ = 0;
  int32_t padding_right_ = 0;
  uint8_t alpha_ = 255;
  bool dirty_ = false;
  bool cache_valid_ = false;
  bool cache_subtree_ = false;
  bool focusable_ = false;
  bool key_capture_ = false;
  bool clip_children_ = false;
  bool enabled_ = false;
  bool draw_shadow_ = false;
  bool draw_frame_ = true;
  bool draw_fill_ = true;
  bool visible_ = true;
  bool keep_origin_ = false;
  bool shadow_ = false;
  bool accepts_pointer_ = false;
  bool blur_behind_ = false;
  bool draw_image_ = false;
  bool has_drawing_ = false;
  bool layer_blank_ = false;     // the last render left every pixel of the layer transparent
  bool image_is_layer_ = false;  // the image, at the view's size, is all it shows: no layer
  bool opaque_ = false;
  bool layout_ignored_ = false;
  bool fit_content_ = false;
  bool fit_width_ = false;
  bool fit_height_ = false;
  bool keep_inside_ = false;
  bool color_matrix_enabled_ = false;
  bool keep_layer_content_ = false;
  bool show_mark_ = false;
  bool marked_ = false;
};
