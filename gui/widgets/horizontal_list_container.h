// A row of child widgets in a scrolling viewport (header buttons, page tabs). Left and Right move
// the focus along the row, wrapping at its ends unless told to stop there, and scroll the row so
// that the focused child stays in view; the page container hands its Left and Right here.
#pragma once

#include <cstdint>

#include "gui/framework/ref_ptr.h"
#include "gui/framework/view_ref.h"
#include "gui/framework/widget.h"
#include "gui/widgets/box_layout.h"
#include "gui/widgets/list_scroll_view.h"

enum HorizontalListKey : uint32_t {
  kAttrActivateFocusedChild = 388,  // moving the focus along the list activates the child
  kAttrStopAtEnds = 400,            // Left and Right stop at the ends instead of going round
};

class CHorizontalListContainer final : public CWidget {
 public:
  static const char16_t kClassInfo[];

  explicit CHorizontalListContainer(CView* parent);

  // The row, under which the factory makes the children.
  CView* GetContainerView() const override { return row_view_; }
  CBoxLayout* GetRowLayout() const { return layout_.get(); }
  bool GetActivateOnFocus() const { return activate_on_focus_; }
  bool GetStopAtEnds() const { return stop_at_ends_; }

  // The widget's attributes, then activate-on-focus (388), stop-at-ends (400), and the row's
  // start (346) and spacing (347).
  void ApplyAttributes(const ATTRIBUTE_NODE* list) override;
  bool HandleKey(uint32_t action) override;
  void OnNotify(uint32_t code) override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;

 private:
  ~CHorizontalListContainer() override = default;

  bool MoveFocus(bool forwards);
  bool FocusEnd(bool last);
  // Scrolls the row so that `child` meets the start or the end of the viewport.
  void Reveal(CView* child, ScrollEdge edge);
  bool InRow(const CView* view) const;
  bool LeftOfViewport(const CView* view) const;
  bool RightOfViewport(const CView* view) const;

  CViewRef scroll_view_;
  CViewRef row_view_;
  CRef<CBoxLayout> layout_;
  bool activate_on_focus_ = false;
  bool stop_at_ends_ = false;
};
