// The scrolling viewport of lists and panels: an element whose view clips a content view, moves it
// within bounds when it is dragged or flung, and, scrolling vertically, paints a thin white
// indicator of where the shown part lies in the whole. A press on the indicator drags the
// content by the thumb.
#pragma once

#include <cstdint>

#include "gui/framework/deferred_call.h"
#include "gui/framework/drag_scroller.h"
#include "gui/framework/element.h"
#include "gui/framework/ref_ptr.h"
#include "gui/framework/view_ref.h"

enum ScrollMode : int32_t {
  kScrollModeHorizontal = 0,
  kScrollModeVertical = 1,  // the only mode with an indicator
  kScrollModeBoth = 2,
};

// The indicator: 3 pixels wide, its left edge this far from the viewport's right edge.
inline constexpr int32_t kIndicatorInset = 10;
inline constexpr float kIndicatorWidth = 3.0f;
inline constexpr uint32_t kIndicatorColor = 0xFFFFFFFF;
// The thumb of content so long that its share of the viewport rounds to nothing.
inline constexpr int32_t kShortestThumb = 10;

class CListScrollView final : public CElement {
 public:
  // Two references, as every element: the creator drops one.
  CListScrollView(CView* parent, int32_t mode);

  // The view that scrolls: a child of this element's view. Its size changes update the bounds.
  void SetContent(CView* content);
  CView* GetContent() const { return content_; }
  // Bounds from the sizes: the content may move up (left) until its far edge meets the
  // viewport's, and never past 0.
  void UpdateBounds();
  bool IsThumbDragging() const { return thumb_dragging_; }
  CDragScroller& scroller() { return scroller_; }

  // Where the thumb lies, in the view's coordinates; false when there is no indicator.
  bool GetThumb(int32_t* top, int32_t* length) const;

  void Draw(SkCanvas* canvas) override;
  void OnPointerDown(const POINTER_EVENT& event) override;
  void OnPointerUp(const POINTER_EVENT& event) override;
  void OnWidthChanged() override { UpdateBounds(); }
  void OnHeightChanged() override { UpdateBounds(); }
  void OnNotify(uint32_t code) override;

 private:
  ~CListScrollView() override;
  void RequestIndicatorRepaint();

  CDragScroller scroller_;
  CViewRef content_;
  CRef<CDeferredCall<CListScrollView>> repaint_call_;
  CRef<CDeferredCall<CListScrollView>> bounds_call_;
  int32_t mode_;
  bool thumb_dragging_ = false;
};
