// One node of an expandable tree shown in a vertical list (the setup tree map): a header row with
// an expand arrow, a label, a highlight while hovered or focused and an icon at its right end
// while hovered, and below it the node's items, further nodes, indented. A tree is all nodes;
// a leaf is a node that is not expandable. A node reports activation (Enter, a double click, or a
// click on the mark at its right end) as event 9 without a value, its selection (it took the
// focus) as event 9 with the value kTreeNodeSelected, and a drag of its row let go outside it as
// event 9 with the value kTreeNodeDropped. A marked node shows a tick at its right end; an
// unmarked one that can be activated shows a plus there while it is pointed at or focused.
#pragma once

#include <cstdint>

#include "browser/lib/pool.h"
#include "gui/framework/deferred_call.h"
#include "gui/framework/ref_ptr.h"
#include "gui/framework/text_element.h"
#include "gui/framework/view_ref.h"
#include "gui/framework/widget.h"
#include "gui/framework/widget_attribute_keys.h"
#include "gui/widgets/tree_layout.h"

enum TreeNodeKey : uint32_t {
  kAttrExpandable = 348,
  kAttrExpandedArrow = 599,
  kAttrCollapsedArrow = 600,
  kAttrReservedImage = 601,
  kAttrHoverIcon = 602,
  kAttrHoverIconPointed = 603,
};

inline constexpr int32_t kTreeNodeSelected = 3;
inline constexpr int32_t kTreeNodeDropped = 4;

// The header row of every node.
inline constexpr int32_t kTreeHeaderHeight = 23;
inline constexpr uint32_t kTreeFocusedHeader = 0x55FFFFFF;
inline constexpr uint32_t kTreeHoveredHeader = 0x33FFFFFF;

class CVerticalListContainer;

class CTreeNodeContainer final : public CWidget {
 public:
  static const char16_t kClassInfo[];

  explicit CTreeNodeContainer(CView* parent);

  // Child nodes are made in the item view, after the label.
  CView* GetContainerView() const override { return item_view_; }
  CTextElement* GetLabel() const { return label_view_ != nullptr ? label_ : nullptr; }
  TREE_LAYOUT* GetTreeLayout() const { return layout_.get(); }
  bool IsExpandable() const { return expandable_; }
  bool IsExpanded() const { return expanded_; }
  bool IsHiddenByState() const { return hidden_by_state_; }
  bool IsMarked() const { return marked_; }
  void SetMarked(bool marked);

  // Shows the items that their own state does not hide; each keeps its own expansion.
  void Expand();
  void Collapse();
  // Event 9 with value 0, when the node has a context and a focusable view.
  void Activate() override;

  // The node whose items hold this one, or null for a top node.
  CTreeNodeContainer* FindParentNode() const;
  // The list the tree is shown in, or null.
  CVerticalListContainer* FindListAncestor() const;
  // The node before or after this one as a person reads the shown tree; null at its ends.
  CView* PreviousItem() const;
  CView* NextItem() const;

  void ApplyAttributes(const ATTRIBUTE_NODE* list) override;
  void SetValue(const void* value, UINTN size) override;
  // A top node in state 0 shows; every other node hides until its parent expands.
  void SetState(uint32_t state) override;

  void Draw(SkCanvas* canvas) override;
  bool MayDraw() const override { return true; }
  void OnClick(const POINTER_EVENT& event) override;
  void OnPointerDown(const POINTER_EVENT& event) override;
  void OnPointerDrag(const POINTER_EVENT& event) override;
  void OnPointerUp(const POINTER_EVENT& event) override;
  void OnPointerOver(const POINTER_EVENT& event) override;
  void OnPointerLeave(const POINTER_EVENT& event) override;
  void OnFocusIn() override;
  void OnFocusOut() override;
  bool HandleKey(uint32_t action) override;
  void OnNotify(uint32_t code) override;
  void OnWidthChanged() override;
  void OnXChanged() override;
  void OnHeightChanged() override;

 private:
  ~CTreeNodeContainer() override;

  // The row's width: from its x to its parent's right edge, the arrow column kept free.
  void FitRowToParent();
  // The item views after the label.
  CView* FirstItem() const;
  void ShowItems(bool shown);
  // Makes the node as high as its layout measures it, and lays out the views around it.
  void Remeasure();
  void ScrollIntoView(CVerticalListContainer* list, ScrollEdge edge);
  // Focuses one item after another until the list's content has moved by `distance`.
  void PageBy(bool up);
  void DrawImage(SkCanvas* canvas, uint16_t id, float x, bool centred_right) const;
  // The tick of a marked node, or the plus of one that a click there activates.
  void DrawMark(SkCanvas* canvas, float right) const;

  CViewRef item_view_;
  CViewRef label_view_;
  CTextElement* label_ = nullptr;  // held by its view
  CRef<TREE_LAYOUT> layout_;
  CRef<CDeferredCall<CTreeNodeContainer>> measure_call_;
  int32_t last_height_ = -1;
  PoolPtr<CHAR16> label_text_;
  bool expandable_ = false;
  bool expanded_ = false;
  uint16_t collapsed_arrow_ = 0;
  uint16_t expanded_arrow_ = 0;
  uint16_t reserved_image_ = 0;
  uint16_t hover_icon_ = 0;
  uint16_t hover_icon_pointed_ = 0;
  bool hidden_by_state_ = false;
  bool pointer_over_icon_ = false;
  bool marked_ = false;
  // A press on the row, to tell a double click and a drag from a single click.
  POINTER_EVENT press_ = {};
  bool dragging_ = false;
  uint64_t last_click_ms_ = 0;
};

// Whether `view` is a node a person can move the focus to: shown, high and not hidden by state.
bool IsNavigableTreeItem(const CView* view);
