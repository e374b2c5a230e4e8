// The element that owns the roots of the view tree: the screen view (the top, with no parent and
// no drawing of its own) and the content root view (its child, under which every window and page
// is built; the root element is its delegate), with the cursor element, the tooltip and the
// screen size. Pointer events that no element takes end here.
#pragma once

#include <cstdint>

#include "gui/framework/element.h"

class CRootElement final : public CElement {
 public:
  static CRootElement* GetInstance();

  // Makes the screen view and the content root view, screen-sized. The front end then makes the
  // tooltip and the cursor on the screen view, in that order, so the cursor is composed on top.
  void CreateScreen(int32_t width, int32_t height);
  CView* GetScreenView() const { return screen_view_; }
  CView* GetContentRootView() const { return GetView(); }
  int32_t GetScreenWidth() const { return screen_width_; }
  int32_t GetScreenHeight() const { return screen_height_; }

  CElement* GetCursorElement() const { return cursor_; }
  void SetCursorElement(CElement* cursor) { cursor_ = cursor; }
  CElement* GetTooltip() const { return tooltip_; }
  void SetTooltip(CElement* tooltip) { tooltip_ = tooltip; }

 private:
  CRootElement() : CElement(NoView{}) {}
  ~CRootElement() override;

  CView* screen_view_ = nullptr;  // owned: the view tree
  CElement* cursor_ = nullptr;    // held by its view on the screen view
  CElement* tooltip_ = nullptr;   // held by its view on the screen view
  int32_t screen_width_ = 0;
  int32_t screen_height_ = 0;
};
