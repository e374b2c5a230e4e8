// The standing pointer listener. It hit-tests the view tree, keeps the view under the pointer
// (hover) and the view that took a button press (capture), and decides what is a click: a left
// release within 20 pixels of the press in both directions, with no move between. Both
// references are weak: a view that dies is forgotten at once.
#pragma once

#include <cstdint>

#include "gui/framework/pointer_listener.h"
#include "gui/framework/view_ref.h"

class CFocusManager;

// How far a left release may lie from its press, per axis, and still click.
inline constexpr int32_t kClickTolerance = 20;

class CPointerDispatcher final : public CPointerListener {
 public:
  struct PRESS_POINT {
    int32_t x;
    int32_t y;
  };

  // Made on first use, with the focus manager; each takes a listener slot of the application.
  static CPointerDispatcher* GetInstance();

  void SetHitTestRoot(CView* root) { root_ = root; }
  CView* GetHitTestRoot() const { return root_; }
  CFocusManager* GetFocusManager() const { return focus_manager_; }
  CView* GetCapturedView() const { return captured_; }
  CView* GetHoveredView() const { return hovered_; }
  // Only the application's gesture cancelling reads and sets the press point.
  PRESS_POINT GetPressPoint() const { return press_; }
  void SetPressPoint(PRESS_POINT point) { press_ = point; }
  // A press point of (-1, -1) means there was no press.
  bool HasPressPoint() const { return press_.x != -1 || press_.y != -1; }
  // While the application cancels the gestures, a release only ends the capture: the focused
  // view hears of no release elsewhere, so that nothing commits or opens a dialog meanwhile.
  void SetCancellingGestures(bool cancelling) { cancelling_ = cancelling; }

  void OnPointerMove(int32_t x, int32_t y, uint32_t flags) override;
  void OnLeftButtonDown(int32_t x, int32_t y, uint32_t flags) override;
  void OnLeftButtonUp(int32_t x, int32_t y, uint32_t flags) override;
  void OnRightButtonDown(int32_t x, int32_t y, uint32_t flags) override;
  void OnRightButtonUp(int32_t x, int32_t y, uint32_t flags) override;
  void OnThirdButton(int32_t x, int32_t y, uint32_t flags) override;
  void ForgetHover() override { hovered_ = nullptr; }

 private:
  CPointerDispatcher();
  CView* HitTest(int32_t x, int32_t y) const;
  void ClearPressPoint();

  CViewRef root_;
  CViewRef captured_;
  CViewRef hovered_;
  PRESS_POINT press_ = {-1, -1};
  int32_t slot_ = -1;
  bool cancelling_ = false;
  CFocusManager* focus_manager_ = nullptr;
};
