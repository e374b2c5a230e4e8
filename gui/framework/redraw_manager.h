// Nothing in the framework draws to the screen directly. Views record what changed:
// RequestLayout asks for a view's layer to be rendered again, InvalidateView adds the view's
// screen rectangle to a list of at most 40 dirty rectangles. Once a pass the application runs the
// render phase (the tree repaints the pending layers) and the paint phase (the tree composes the
// dirty area into a screen-sized back buffer, which is then copied to the screen, one blit per
// rectangle).
#pragma once

#include <cstdint>

#include "gui/framework/loop_phase_handler.h"
#include "gui/framework/view_ref.h"
#include "include/core/SkBitmap.h"
#include "include/core/SkRect.h"

class CView;
class SkCanvas;

inline constexpr int kMaxDirtyRects = 40;

class CRedrawManager final : public CLoopPhaseHandler {
 public:
  static CRedrawManager* GetInstance();

  // Set-up by the front end before the first pass: the roots, a back buffer of the screen view's
  // size, and (once for the life of the driver) the render and paint loop phases. Returns false
  // when the back buffer cannot be allocated; nothing is drawn then.
  bool SetUp(CView* screen_view, CView* cursor_view, CView* tooltip_view);

  void RequestLayout(CView* view);
  void InvalidateView(CView* view);
  void OnLoopPhase(uint32_t phase, uint32_t parameter) override;

  CView* GetScreenView() const { return screen_view_; }
  CView* GetCursorView() const { return cursor_view_; }
  CView* GetTooltipView() const { return tooltip_view_; }
  // The view that gets key actions while no view has the focus.
  CView* GetKeyView() const { return key_view_; }
  void SetKeyView(CView* view) { key_view_ = view; }
  const SkBitmap& GetBackBuffer() const { return back_buffer_; }
  int32_t GetDirtyCount() const { return dirty_count_; }
  // Whether the next paint covers the whole screen already, so that no view can add to it.
  bool IsScreenDirty() const { return screen_dirty_; }
  const SkRect& GetDirtyRect(int index) const { return dirty_rects_[index]; }

 private:
  CRedrawManager() = default;
  void AddDirtyRect(SkRect rect);
  void CoverTurnedViews();
  void Render();
  void Paint();

  CViewRef screen_view_;
  CViewRef cursor_view_;
  CViewRef tooltip_view_;
  CViewRef key_view_;
  SkBitmap back_buffer_;
  SkRect screen_rect_ = SkRect::MakeEmpty();
  SkRect dirty_rects_[kMaxDirtyRects] = {};
  int32_t dirty_count_ = 0;
  int32_t render_slot_ = -1;
  int32_t paint_slot_ = -1;
  bool paint_pending_ = false;
  bool screen_dirty_ = false;
  bool layout_pending_ = false;
  bool screen_blurred_ = false;  // the last paint composed a blur
};
