// The scrolling list of the graphical setup: a column of item widgets in a clipped viewport. The
// arrow, page, Home and End keys move the focus from item to item and scroll the focused one into
// view; the content can be dragged and flung, and a thin indicator shows where the shown part
// lies.
#pragma once

#include <cstdint>

#include "gui/framework/ref_ptr.h"
#include "gui/framework/view_ref.h"
#include "gui/framework/widget.h"
#include "gui/widgets/box_layout.h"
#include "gui/widgets/list_scroll_view.h"

// The action with which the favourites window, after deleting entries, brings the list's end
// into view and moves its current child there without taking the focus.
inline constexpr uint32_t kActionRevealEnd = 25;

class CVerticalListContainer final : public CWidget {
 public:
  static const char16_t kClassInfo[];

  explicit CVerticalListContainer(CView* parent);

  // The view under which the widgets of the list's items are made.
  CView* GetContainerView() const override { return content_; }
  CListScrollView* GetScrollView() const { return scroll_view_ != nullptr ? scroll_ : nullptr; }
  CBoxLayout* GetBoxLayout() const { return layout_.get(); }

  // The widget's attributes, then the layout's start (346) and spacing (347).
  void ApplyAttributes(const ATTRIBUTE_NODE* list) override;
  bool HandleKey(uint32_t action) override;
  void OnNotify(uint32_t code) override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;

 private:
  ~CVerticalListContainer() override = default;

  // The margin kept from the viewport's edge when an item is scrolled into view.
  int32_t Margin(float factor) const;
  bool InContent(const CView* view) const;
  void MoveUp();
  void MoveDown();
  void PageUp();
  void PageDown();
  // Brings the first (last) shown item into view and returns the focusable view from it.
  CView* RevealFirst();
  CView* RevealLast();
  // After a page move: the focus goes to the first focusable view from an item that starts
  // inside the list.
  void FocusFirstShown();
  void PlaceFocusedChild();

  CListScrollView* scroll_ = nullptr;  // held by its view, below the content view
  CViewRef scroll_view_;
  CViewRef content_;
  CRef<CBoxLayout> layout_;
};
