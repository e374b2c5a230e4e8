// The layout of a tree node's items: its label, then its child nodes, stacked top to bottom at
// one indent past the arrow column. It measures the shown items, so that a node's height follows
// what its expansion shows, and keeps its own order of the items like the box layout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "gui/framework/layout.h"
#include "gui/framework/view_ref.h"

// The column at a node's left that holds its expand arrow; items start past it.
inline constexpr int32_t kTreeArrowColumn = 20;

class TREE_LAYOUT final : public CLayout {
 public:
  // One reference, the creator's.
  static TREE_LAYOUT* Create() { return new TREE_LAYOUT(); }

  void SetIndent(int32_t indent) { indent_ = indent; }
  void SetStartY(int32_t start_y) { start_y_ = start_y; }
  void SetReserved(int32_t reserved) { reserved_ = reserved; }
  void SetSpacing(int32_t spacing) { spacing_ = spacing; }
  int32_t GetIndent() const { return indent_; }
  // The height of the shown items with the start gap above and below them; 0 when none show.
  int32_t GetContentHeight() const { return content_height_; }
  int32_t GetItemCount() const { return item_count_; }
  void SetCurrentIndex(int32_t index) { current_index_ = index; }
  int32_t GetCurrentIndex() const { return current_index_; }
  size_t GetOrderCount() const { return order_.size(); }
  CView* GetOrderEntry(size_t index) const { return order_[index]; }

  void Layout(CView* view) override;
  void ChildAdded(CView* view, CView* child) override;
  // Drops the child's entry, so nothing can link it back into the view.
  void ChildRemoved(CView* view, CView* child) override;
  void AppendChild(CView* child) override;
  void ApplyOrder(CView* view) override;

 private:
  TREE_LAYOUT() = default;
  void Place(CView* view, const CView* leaving);

  std::vector<CViewRef> order_;
  int32_t indent_ = 0;
  int32_t start_y_ = 0;
  int32_t reserved_ = 0;
  int32_t spacing_ = 0;
  int32_t content_height_ = 0;
  int32_t item_count_ = 0;
  int32_t current_index_ = 0;
  // Placing a child moves it, which asks the view to lay out again; the nested call leaves the
  // placement to the outer one.
  bool placing_ = false;
};
