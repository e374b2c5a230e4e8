// A scrolling list whose items the pointer drags into another order (the boot priority, the front
// page's buttons). On each release the children are relinked in their new order, the focus order
// follows, and the callback hears event 9 with the item indexes in that order: as many as the value
// named, those beyond the items present 0, since the owner reads the count it gave. The arrow keys
// move the focus along the list and scroll the focused item into view.
#pragma once

#include <cstdint>
#include <vector>

#include "gui/framework/deferred_call.h"
#include "gui/framework/ref_ptr.h"
#include "gui/framework/view_ref.h"
#include "gui/framework/widget.h"
#include "gui/framework/widget_attribute_keys.h"
#include "gui/widgets/drag_list_layout.h"
#include "gui/widgets/list_scroll_view.h"

// The value of a drag list: the item indexes in the order the items stand.
struct ITEM_ORDER_RECORD {
  uint32_t kind;  // kItemOrderKind
  uint8_t count;
  const uint16_t* indexes;
};
inline constexpr uint32_t kItemOrderKind = 202;

// Setting 340: which way the list runs.
enum DragListOrientation : int32_t {
  kDragListOrientationVertical = 0,
  kDragListOrientationHorizontal = 1,
};

class CDragListContainer final : public CWidget {
 public:
  explicit CDragListContainer(CView* parent);

  CView* GetContainerView() const override { return list_view_; }
  CDragListLayout* GetDragLayout() const { return layout_.get(); }

  // Tags the first children with the record's indexes (only children that exist).
  void SetValue(const void* value, UINTN size) override;
  void ApplyAttributes(const ATTRIBUTE_NODE* list) override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;
  void OnPointerUp(const POINTER_EVENT& event) override;
  bool HandleKey(uint32_t action) override;
  void OnNotify(uint32_t code) override;
  // Lays the list out again and puts it back at the top.
  void ResetScroll();

 private:
  ~CDragListContainer() override;

  int32_t Orientation() const { return GetSetting(kAttrOrientation); }
  bool Vertical() const { return Orientation() == kDragListOrientationVertical; }
  int32_t KeyMargin() const;
  bool MoveFocus(bool forward);
  bool FocusEnd(bool last);
  void Drop();

  CListScrollView* scroll_ = nullptr;
  CViewRef scroll_view_;
  CViewRef list_view_;
  CRef<CDragListLayout> layout_;
  CRef<CDeferredCall<CDragListContainer>> size_call_;
  std::vector<uint16_t> tags_;
  uint8_t value_count_ = 0;  // indexes the last value named
  int32_t last_content_height_ = -1;
  int32_t last_content_width_ = -1;
};
