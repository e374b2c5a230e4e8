// The first base of every widget: an element with a box painted under its content (a rounded
// rectangle with a fill, a one-pixel frame and a blurred shadow), a content view nested in its
// own view, and the three pointer drags that let a press move, size or scroll the own view.
#pragma once

#include <cstdint>

#include "gui/framework/drag_mover.h"
#include "gui/framework/drag_resizer.h"
#include "gui/framework/drag_scroller.h"
#include "gui/framework/element.h"
#include "gui/framework/view_ref.h"

// The box of a bare widget core; CWidget sets its own.
inline constexpr int32_t kCoreContentOffset = 30;
inline constexpr uint32_t kCoreFillColor = 0x80FFFFFF;
inline constexpr uint32_t kCoreFrameColor = 0xFF404040;
inline constexpr uint32_t kCoreShadowColor = 0xFF000000;
inline constexpr int32_t kCoreCornerRadius = 5;
inline constexpr int32_t kCoreBoxInset = 10;

class CWidgetCore : public CElement {
 public:
  // Makes the own view under `parent` (told to the parent's layout) and the content view in it.
  explicit CWidgetCore(CView* parent);

  CWidgetCore* AsWidgetCore() override { return this; }
  bool GetDragMove() const { return drag_move_; }
  bool GetDragResize() const { return drag_resize_; }
  bool GetDragScroll() const { return drag_scroll_; }

  // The view in which the widget's content lies, inset by the content offset on every side.
  CView* GetContentView() const { return content_view_; }
  int32_t GetContentOffsetX() const { return content_offset_x_; }
  int32_t GetContentOffsetY() const { return content_offset_y_; }
  // Moves the content view to the offset and sizes it to match.
  void SetContentOffset(int32_t x, int32_t y);

  void SetBoxFillColor(uint32_t argb) { fill_color_ = argb; }
  void SetBoxFrameColor(uint32_t argb) { frame_color_ = argb; }
  void SetBoxShadowColor(uint32_t argb) { shadow_color_ = argb; }
  uint32_t GetBoxFillColor() const { return fill_color_; }
  uint32_t GetBoxFrameColor() const { return frame_color_; }
  void SetCornerRadius(int32_t radius) { corner_radius_ = radius; }
  void SetBoxInset(int32_t inset) { box_inset_ = inset; }
  int32_t GetBoxInset() const { return box_inset_; }

  // Which drag a press on the widget starts; the first one set wins, in this order.
  void SetDragMove(bool on) { drag_move_ = on; }
  void SetDragResize(bool on) { drag_resize_ = on; }
  void SetDragScroll(bool on) { drag_scroll_ = on; }
  const CDragMover& GetDragMover() const { return drag_mover_; }
  CDragMover& drag_mover() { return drag_mover_; }
  CDragResizer& drag_resizer() { return drag_resizer_; }
  CDragScroller& drag_scroller() { return drag_scroller_; }

  // The box: shadow, frame, fill, each when the own view's flag asks for it.
  void Draw(SkCanvas* canvas) override;
  bool MayDraw() const override;
  void OnPointerDown(const POINTER_EVENT& event) override;
  void OnPointerUp(const POINTER_EVENT& event) override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;

  // Sizes the views inside the box to the box less twice the content offset, on one axis:
  // `inner` unless it fits its content on that axis, and `scroll`. Either may be null.
  void FitInnerWidth(CView* inner, CView* scroll);
  void FitInnerHeight(CView* inner, CView* scroll);

 protected:
  ~CWidgetCore() override = default;

 private:
  // The drags are destroyed before the views they hold weakly, and each leaves the pointer
  // listeners as it goes, so a widget destroyed mid-drag is never called again.
  CDragMover drag_mover_;
  CDragResizer drag_resizer_;
  CDragScroller drag_scroller_;
  CViewRef content_view_;
  int32_t content_offset_x_ = kCoreContentOffset;
  int32_t content_offset_y_ = kCoreContentOffset;
  uint32_t fill_color_ = kCoreFillColor;
  uint32_t frame_color_ = kCoreFrameColor;
  uint32_t shadow_color_ = kCoreShadowColor;
  int32_t corner_radius_ = kCoreCornerRadius;
  int32_t box_inset_ = kCoreBoxInset;
  bool drag_move_ = false;
  bool drag_resize_ = false;
  bool drag_scroll_ = false;
};
