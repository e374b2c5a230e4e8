// The list of a one-of choice: one line per option in a scrolling viewport, one highlighted line
// that the keys move, and the line the user activates reported as the chosen index. The option
// selector drops one down as its popup, and the front end's list popup shows one alone.
//
// The highlighted index always names the line that shows the highlight, and both indexes stay
// within the listed lines, whatever value or option list the front end hands over. The highlight's
// colours are the focused role's, which the layout gives (the list's own keys or the widget's);
// a list without them shows its highlighted line as the others.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gui/framework/view_ref.h"
#include "gui/framework/widget.h"

class CListItemLabel;
class COptionList;

// At most this many lines size the list; more scroll.
inline constexpr int32_t kListVisibleRows = 10;

enum ListBoxKey : uint32_t {
  kAttrListFitHeight = 390,
  kAttrCloseOnReleaseElsewhere = 408,
  kAttrListColorFirst = 1010,  // 1010 to 1015: the list's own text and background colours
  kAttrListColorLast = 1015,
  kAttrLineColorFirst = 1016,  // 1016 to 1023: colours of the lines, overriding the list's
  kAttrLineColorLast = 1023,
};

class CListBox final : public CWidget {
 public:
  explicit CListBox(CView* parent);

  int32_t GetSelectedIndex() const { return selected_; }
  int32_t GetHighlightedIndex() const { return highlighted_; }
  int32_t GetLineCount() const { return static_cast<int32_t>(lines_.size()); }
  int32_t GetVisibleRows() const { return visible_rows_; }
  // The line of option `index`, or null outside the listed lines.
  CListItemLabel* GetLine(int32_t index) const;
  CView* GetLineView() const { return line_view_; }
  // The options the list shows, or null without an option list.
  const COptionList* GetOptions() const;

  // Highlights the selected line and places it inside the viewport at once: what a popup shows
  // when it opens.
  void ShowSelected();
  // The list keys (390, 408, 1010 to 1023) alone, as an owner passes its own on to its list.
  void ApplyListKeys(const ATTRIBUTE_NODE* list);
  // Every line's listener: reports the chosen index.
  void ActivateItem(int32_t index);

  void ApplyAttributes(const ATTRIBUTE_NODE* list) override;
  void SetValue(const void* value, UINTN size) override;
  void SetControlData(std::unique_ptr<CControlData> data) override;
  CView* GetContainerView() const override { return line_view_; }

  bool HandleKey(uint32_t action) override;
  void OnClick(const POINTER_EVENT& event) override {}
  void OnClickElsewhere(const POINTER_EVENT& event) override;
  void OnFocusIn() override;
  void OnFocusOut() override;
  void OnXChanged() override;
  void OnYChanged() override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;

 private:
  ~CListBox() override = default;

  // Whether the option list is three options whose third is a marker for a selector, not a line.
  static bool HidesMarker(const COptionList& options);
  // Makes or removes lines until there are `count`.
  void MatchLineCount(int32_t count);
  void SetUpLine(CListItemLabel* line) const;
  void ShowOption(CListItemLabel* line, const std::u16string& text) const;
  void SizeToLines();
  // The selected index from the value, within the lines.
  void SelectFromValue();
  // Moves the highlight to `index` (clamped to the lines), scrolling it in at `edge` when it lies
  // outside the viewport.
  void MoveHighlight(int32_t index, ScrollEdge edge);
  void Highlight(int32_t index, bool on) const;
  bool LiesAbove(int32_t index) const;
  bool LiesBelow(int32_t index) const;
  // Plus and minus: choose `index` as if its line were activated.
  void ChooseByStep(int32_t index);
  int32_t LastIndex() const { return GetLineCount() - 1; }
  uint32_t LineColor(uint32_t key) const;

  CViewRef scroll_view_;
  CViewRef line_view_;
  std::vector<CViewRef> lines_;
  int32_t selected_ = 0;
  int32_t highlighted_ = 0;
  int32_t visible_rows_ = kListVisibleRows;
  uint32_t line_colors_[kAttrLineColorLast - kAttrLineColorFirst + 1] = {};
  bool hides_marker_ = false;
  bool close_on_release_elsewhere_ = false;
};
