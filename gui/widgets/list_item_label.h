// One activatable line of text: a label that invokes its listener when it is clicked or, standing
// alone, when Enter is pressed. The list box makes one per option and uses the focus-in and
// focus-out of a line as its highlight; standing alone it is an activatable text line of a window
// that reports event 9.
#pragma once

#include <cstdint>

#include "gui/framework/ref_ptr.h"
#include "gui/widgets/event_listener.h"
#include "gui/widgets/label.h"

// Room between the line's edge and its text.
inline constexpr int32_t kListItemPadding = 10;
inline constexpr uint32_t kListItemTextColor = 0xFFFFFFFF;

class CListItemLabel final : public CLabel {
 public:
  enum class Kind {
    kListLine,    // a line of a list box: keys go to the list, focus is its highlight only
    kStandalone,  // a text line of a window: Enter activates, focus is reported
  };

  // At (0, 0) under `parent`, `width` wide and 0 high. A standalone line listens to itself.
  CListItemLabel(CView* parent, int32_t width, Kind kind = Kind::kListLine);

  // Keeps (retains) `listener`, which is invoked with `index` on activation.
  void SetListener(CEventListener* listener, int32_t index);
  int32_t GetIndex() const { return index_; }
  // Reports event 9 to the callback, when it has a context and the line is focusable.
  void FireActivate(int32_t unused);

  void Activate() override;
  void ApplyAttributes(const ATTRIBUTE_NODE* list) override;
  bool HandleKey(uint32_t action) override;
  void OnClick(const POINTER_EVENT& event) override { Activate(); }
  void OnFocusIn() override;

 private:
  ~CListItemLabel() override = default;

  Kind kind_;
  CRef<CEventListener> listener_;
  int32_t index_ = 0;
};
