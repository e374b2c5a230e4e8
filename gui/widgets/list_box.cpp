/*
 * Keeps one label line per option inside a scroll view and tracks two indexes, the selected line
 * and the highlighted one. SetControlData matches the lines to the option list, derives both
 * indexes from the value and sizes the box; SetValue updates the indexes alone. Keys move the
 * highlight through MoveHighlight, which also scrolls. A chosen line runs its own Activate, whose
 * listener, set in MatchLineCount, leads back to ActivateItem and the callback.
 */
#include "gui/widgets/list_box.h"

#include <algorithm>
#include <string>

#include "browser/engine/browser_action.h"
#include "gui/framework/attribute_list.h"
#include "gui/framework/front_end_calls.h"
#include "gui/framework/ref_ptr.h"
#include "gui/framework/setup_value_text.h"
#include "gui/framework/view.h"
#include "gui/widgets/box_layout.h"
#include "gui/widgets/list_item_label.h"
#include "gui/widgets/list_scroll_view.h"
#include "gui/widgets/option_list.h"
#include "gui/widgets/option_markup.h"

namespace {

constexpr uint32_t kListFrameColor = 0xFFFFFFFF;
constexpr uint32_t kListFillColor = 0xFF000000;
// The viewport sits this far inside the box's frame. Lines stand this far inside it on the left
// and reach its right edge.
constexpr int32_t kViewportInset = 1;
constexpr int32_t kViewportShrink = 4;
constexpr int32_t kLineIndent = 10;
// The list is its lines and this much of frame: the box inset and the viewport's inset, twice.
constexpr int32_t kListFrameHeight = 8;
// A selector's marker option: the third of three.
constexpr size_t kMarkerOptionCount = 3;
constexpr size_t kMarkerOption = 2;
constexpr int32_t kListedBesideMarker = 2;

// The lines' colours by role, in the order of the override keys: text, then background.
constexpr WidgetRole kLineColorRoles[] = {kRoleNormal, kRoleFocused, kRoleHover, kRoleHoverFocused};

}  // namespace

// The views nest as content view, scroll view, line view, then one view per line. The geometry
// handlers use scroll_view_ and line_view_ without a null check, so both must be set here.
CListBox::CListBox(CView* parent) : CWidget(parent) {
  CRef<CListScrollView> scroll =
      CRef<CListScrollView>::Adopt(new CListScrollView(GetContentView(), kScrollModeVertical));
  scroll_view_ = scroll->GetView();
  CView* lines = new CView(scroll_view_);
  line_view_ = lines;
  scroll->SetContent(lines);
  CRef<CBoxLayout> layout = CRef<CBoxLayout>::Adopt(CBoxLayout::Create(true, 0, 0));
  lines->SetLayout(layout.get());
  lines->SetFitHeight(true);
  CView* view = GetView();
  view->SetDrawFill(true);
  view->SetDrawFrame(true);
  view->SetDrawShadow(true);
  view->SetFocusable(true);
  SetBoxFrameColor(kListFrameColor);
  SetBoxFillColor(kListFillColor);
  scroll_view_->SetPosition(kViewportInset, GetBoxInset() + kViewportInset);
}

// The cast holds because lines_ takes only the views of labels made in MatchLineCount. Index -1,
// which LastIndex gives for an empty list, yields null.
CListItemLabel* CListBox::GetLine(int32_t index) const {
  if (index < 0 || index >= GetLineCount()) return nullptr;
  CView* view = lines_[static_cast<size_t>(index)];
  return view != nullptr ? static_cast<CListItemLabel*>(view->GetDelegate()) : nullptr;
}

const COptionList* CListBox::GetOptions() const {
  if (GetControlDataKind() != kControlDataOptionList) return nullptr;
  return static_cast<const COptionList*>(GetControlData());
}

bool CListBox::HidesMarker(const COptionList& options) {
  return options.Count() == kMarkerOptionCount &&
         IsOptionMarkup(options.options[kMarkerOption].text);
}

// Attributes.

void CListBox::ApplyAttributes(const ATTRIBUTE_NODE* list) {
  // The base class goes first, so a list colour key has the last word on a role's colour.
  CWidget::ApplyAttributes(list);
  ApplyListKeys(list);
  // A fill given by role replaces the list's own black from the start.
  UpdateAppearance();
}

void CListBox::ApplyListKeys(const ATTRIBUTE_NODE* list) {
  // The list's own colours stand for these keys of the widget's.
  static constexpr struct {
    WidgetRole role;
    bool text;
  } kListColors[] = {{kRoleNormal, true},   {kRoleNormal, false}, {kRoleFocused, true},
                     {kRoleFocused, false}, {kRoleHover, true},   {kRoleHover, false}};
  for (const ATTRIBUTE_NODE* node = list; node != nullptr && node->key != kAttrEnd;
       node = node->next) {
    const uint32_t key = node->key;
    if (key >= kAttrListColorFirst && key <= kAttrListColorLast) {
      // The keys index the table in order: 1013 is entry 3, the focused background.
      const auto& entry = kListColors[key - kAttrListColorFirst];
      const auto color = AttributeValue<uint32_t>(*node);
      if (entry.text) {
        SetRoleTextColor(entry.role, color);
      } else {
        SetRoleBackgroundColor(entry.role, color);
        // The box shows beside the lines: it takes their colour, not the list's own black.
        if (entry.role == kRoleNormal) SetBoxFillColor(color);
      }
    } else if (key >= kAttrLineColorFirst && key <= kAttrLineColorLast) {
      // The colour is only stored here. SetUpLine reads it when SetControlData runs, so a key that
      // comes later waits for the next option list.
      line_colors_[key - kAttrLineColorFirst] = AttributeValue<uint32_t>(*node);
    } else if (key == kAttrListFitHeight) {
      const bool fit = AttributeValue<uint8_t>(*node) != 0;
      line_view_->SetFitHeight(fit);
      line_view_->SetFitContent(fit);
    } else if (key == kAttrCloseOnReleaseElsewhere) {
      close_on_release_elsewhere_ = AttributeValue<uint8_t>(*node) != 0;
    }
  }
}

// Lines.

void CListBox::SetControlData(std::unique_ptr<CControlData> data) {
  CWidget::SetControlData(std::move(data));
  const COptionList* options = GetOptions();
  hides_marker_ = options != nullptr && HidesMarker(*options);
  // Without an option list the count is 0, so the loop below never touches the null pointer.
  const int32_t count = options == nullptr ? 0
                        : hides_marker_    ? kListedBesideMarker
                                           : static_cast<int32_t>(options->Count());
  // The highlight goes with the line that shows it; the new lines show none until told.
  Highlight(highlighted_, false);
  MatchLineCount(count);
  visible_rows_ = std::min(count, kListVisibleRows);
  for (int32_t index = 0; index < count; ++index) {
    CListItemLabel* line = GetLine(index);
    const OPTION_ENTRY& option = options->options[static_cast<size_t>(index)];
    // A reused line may still carry the markup colours of an earlier option, so the list's colours
    // are put back before ShowOption applies new ones.
    SetUpLine(line);
    line->SetValueType(option.value_type);
    ShowOption(line, option.text);
    line->GetView()->SetX(kLineIndent);
  }
  // This follows MatchLineCount because the index is clamped to the lines that now exist.
  SelectFromValue();
  highlighted_ = selected_;
  if (IsFocused()) Highlight(highlighted_, true);
  SizeToLines();
}

// Lines are added and removed at the end only, so the index each remaining line gives its listener
// still equals its place.
void CListBox::MatchLineCount(int32_t count) {
  CView* lines = line_view_;
  while (GetLineCount() > count) {
    CView* last = lines_.back();
    lines_.pop_back();
    if (last != nullptr) lines->RemoveChild(last);
  }
  while (GetLineCount() < count) {
    CRef<CListItemLabel> line =
        CRef<CListItemLabel>::Adopt(new CListItemLabel(lines, lines->GetWidth()));
    CRef<CEventListener> listener =
        CRef<CEventListener>::Adopt(new CEventListenerFor<CListBox, &CListBox::ActivateItem>(this));
    // The count before the line is stored is its index: 0 for the first line.
    line->SetListener(listener.get(), GetLineCount());
    lines_.emplace_back(line->GetView());
  }
}

uint32_t CListBox::LineColor(uint32_t key) const { return line_colors_[key - kAttrLineColorFirst]; }

// A line colour of 0 counts as not given, and the list's colour for that role is used. The keys
// run in text and background pairs: 1018 and 1019 belong to the focused role.
void CListBox::SetUpLine(CListItemLabel* line) const {
  line->GetView()->SetWidth(line_view_->GetWidth() - kLineIndent);
  uint32_t key = kAttrLineColorFirst;
  for (const WidgetRole role : kLineColorRoles) {
    const uint32_t text = LineColor(key++);
    const uint32_t background = LineColor(key++);
    line->SetRoleTextColor(role, text != 0 ? text : GetTextColor(role));
    line->SetRoleBackgroundColor(role, background != 0 ? background : GetBackgroundColor(role));
  }
  line->SetNormalBackground(line->GetBackgroundColor(kRoleNormal));
  if (const uint32_t disabled = GetTextColor(kRoleDisabled); disabled != 0) {
    line->SetRoleTextColor(kRoleDisabled, disabled);
  }
  CTextElement* text = line->GetTextElement();
  if (GetTextSize() != 0) {
    line->SetTextSize(GetTextSize());
    text->SetTextSize(static_cast<float>(GetTextSize()));
  }
  // The line keeps its own copy, which its text element points to.
  if (const EFI_GUID* typeface = GetTypeface()) {
    line->SetTypeface(*typeface);
    text->SetTypeface(line->GetTypeface());
  }
  line->UpdateAppearance();
}

void CListBox::ShowOption(CListItemLabel* line, const std::u16string& text) const {
  COLOUR_MARKUP markup = {};
  if (!ParseColourMarkup(text, &markup)) {
    line->SetValue(text.c_str(), (text.size() + 1) * sizeof(char16_t));
    return;
  }
  const std::u16string label(markup.label);
  // The size is in bytes and includes the terminator: a label of 4 characters passes 10.
  line->SetValue(label.c_str(), (label.size() + 1) * sizeof(char16_t));
  // An empty label keeps the colours from SetUpLine. Otherwise the markup replaces the normal
  // role's colours only, so the highlight still looks like that of the other lines.
  if (label.empty()) return;
  line->SetRoleTextColor(kRoleNormal, markup.text_colour);
  line->SetRoleBackgroundColor(kRoleNormal, markup.fill_colour);
  line->SetNormalBackground(markup.fill_colour);
  line->UpdateAppearance();
}

void CListBox::SizeToLines() {
  // Only the first visible_rows_ lines count, so a longer list scrolls. Three lines of height 20
  // give 60 + 8 = 68; an empty list keeps its height.
  int32_t height = 0;
  for (int32_t index = 0; index < visible_rows_; ++index) {
    height += GetLine(index)->GetView()->GetHeight();
  }
  if (line_view_->GetFitHeight() && height > 0) GetView()->SetHeight(height + kListFrameHeight);
}

// The value.

void CListBox::SetValue(const void* value, UINTN size) {
  CWidget::SetValue(value, size);
  // Any other type of value, or one shorter than two bytes, leaves both indexes as they were.
  if (GetValue().Size() < sizeof(int16_t) || GetValueType() != kValueOption) return;
  SelectFromValue();
  CListItemLabel* shown = GetLine(highlighted_);
  // This is read before the old highlight is cleared. A list that showed none takes the new index
  // without showing or scrolling to it.
  const bool was_shown = shown != nullptr && shown->IsFocused();
  Highlight(highlighted_, false);
  highlighted_ = selected_;
  if (was_shown) MoveHighlight(selected_, kScrollToStart);
}

// Without a usable value the earlier selection is kept, then clamped. With three lines, value 7
// gives 2 and -1 gives 0. In an empty list LastIndex is -1, so the upper bound is raised to 0, as
// std::clamp needs its bounds in order.
void CListBox::SelectFromValue() {
  int16_t index = selected_;
  if (GetValue().Size() >= sizeof(index) && GetValueType() == kValueOption) {
    std::copy_n(GetValue().Data(), sizeof(index), reinterpret_cast<uint8_t*>(&index));
  }
  selected_ = std::clamp<int32_t>(index, 0, std::max(LastIndex(), 0));
}

// Unlike MoveHighlight, this tests both sides of the viewport and scrolls without animation.
void CListBox::ShowSelected() {
  Highlight(highlighted_, false);
  highlighted_ = selected_;
  CListItemLabel* line = GetLine(highlighted_);
  if (line == nullptr) return;
  Highlight(highlighted_, true);
  const ScrollEdge edge = LiesBelow(highlighted_) ? kScrollToEnd : kScrollToStart;
  if (LiesAbove(highlighted_) || LiesBelow(highlighted_)) {
    ScrollToItem(line_view_, line->GetTextView(), scroll_view_, 0, edge);
  }
}

// Keys.

void CListBox::Highlight(int32_t index, bool on) const {
  CListItemLabel* line = GetLine(index);
  if (line == nullptr) return;
  if (on) {
    line->OnFocusIn();
  } else {
    line->OnFocusOut();
  }
}

// A line counts as above as soon as its text's top edge is cut off. Screen coordinates are
// compared because the text and the viewport have different parents.
bool CListBox::LiesAbove(int32_t index) const {
  CListItemLabel* line = GetLine(index);
  return line != nullptr && line->GetTextView()->GetScreenY() < scroll_view_->GetScreenY();
}

bool CListBox::LiesBelow(int32_t index) const {
  CListItemLabel* line = GetLine(index);
  if (line == nullptr) return false;
  // Text at 95 with height 20 ends at 115, so it lies below a viewport that spans 10 to 110.
  const CView* text = line->GetTextView();
  const CView* viewport = scroll_view_;
  return text->GetScreenY() + text->GetHeight() > viewport->GetScreenY() + viewport->GetHeight();
}

// Only the side that `edge` names is tested, so callers pass the edge they move towards. The index
// may overshoot, as the page keys let it; an empty list returns first because it has no valid
// range to clamp to.
void CListBox::MoveHighlight(int32_t index, ScrollEdge edge) {
  if (GetLineCount() == 0) return;
  Highlight(highlighted_, false);
  highlighted_ = std::clamp(index, 0, LastIndex());
  Highlight(highlighted_, true);
  const bool outside = edge == kScrollToStart ? LiesAbove(highlighted_) : LiesBelow(highlighted_);
  if (outside) {
    ScrollToItemAnimated(line_view_, GetLine(highlighted_)->GetTextView(), scroll_view_, 0,
                         kScrollVertical, edge);
  }
}

void CListBox::ChooseByStep(int32_t index) {
  MoveHighlight(index, index > selected_ ? kScrollToEnd : kScrollToStart);
  // The selection changes before the activation, so a handler that asks for the selected index
  // gets the new one.
  selected_ = highlighted_;
  // The activation reports only from a focusable list; a closed popup list is not one, and
  // keeps its flag afterwards.
  CView* view = GetView();
  const bool focusable = view->IsFocusable();
  // The handler may release the list or its view. The reference keeps this object until the flag
  // is restored, and the view is fetched again because the earlier pointer may be stale.
  CRef<CListBox> alive(this);
  view->SetFocusable(true);
  if (CListItemLabel* line = GetLine(highlighted_)) line->Activate();
  if (GetView() != nullptr) GetView()->SetFocusable(focusable);
}

bool CListBox::HandleKey(uint32_t action) {
  const bool has_lines = GetLineCount() != 0;
  // A grayed-out list still moves its highlight; it chooses nothing.
  const bool may_choose = GetState() == kWidgetNormal && has_lines;
  switch (action) {
    case kActionUp:
      if (highlighted_ > 0) MoveHighlight(highlighted_ - 1, kScrollToStart);
      return true;
    case kActionDown:
      if (highlighted_ < LastIndex()) MoveHighlight(highlighted_ + 1, kScrollToEnd);
      return true;
    case kActionPageUp: {
      if (hides_marker_) return true;
      for (int32_t index = highlighted_; index >= 0; --index) {
        if (LiesAbove(index)) {
          MoveHighlight(index - visible_rows_ + 1, kScrollToStart);
          break;
        }
      }
      return true;
    }
    case kActionPageDown: {
      if (hides_marker_) return true;
      for (int32_t index = highlighted_; index <= LastIndex(); ++index) {
        if (LiesBelow(index)) {
          MoveHighlight(index + visible_rows_ - 1, kScrollToEnd);
          break;
        }
      }
      return true;
    }
    case kActionHome:
      MoveHighlight(0, kScrollToStart);
      return true;
    case kActionEnd:
      MoveHighlight(LastIndex(), kScrollToEnd);
      return true;
    case kActionNext:
      return CWidget::HandleKey(action);
    case kActionSelect:
      if (may_choose) {
        // The reference holds the line while its handler runs. GetLine finds a line here because
        // may_choose requires one and the highlight stays within them.
        CRef<CListItemLabel> line(GetLine(highlighted_));
        line->Activate();
      }
      return true;
    case kActionPlus:
      if (may_choose) ChooseByStep(highlighted_ >= LastIndex() ? 0 : highlighted_ + 1);
      return true;
    case kActionMinus:
      if (may_choose) ChooseByStep(highlighted_ <= 0 ? LastIndex() : highlighted_ - 1);
      return true;
    case kActionEscape: {
      // The selected line shows the highlight again before the owner hears of the cancel.
      if (has_lines) MoveHighlight(selected_, kScrollToStart);
      if (HasCallback() && GetView()->IsFocusable()) Report(kEventCancelled);
      return true;
    }
    default:
      return false;
  }
}

void CListBox::ActivateItem(int32_t index) {
  if (!HasCallback() || !GetView()->IsFocusable()) return;
  // The modal state is read before choose_list_index, so nothing that call opens or closes affects
  // the test below. With a dialog open the front end gets the index, but the callback hears
  // nothing.
  const bool modal = gFrontEndCalls->is_modal_dialog_open();
  gFrontEndCalls->choose_list_index(index, modal);
  if (modal) return;
  int32_t chosen = index;
  Report(kEventActivated, &chosen);
}

// Pointer and focus.

void CListBox::OnClickElsewhere(const POINTER_EVENT& event) {
  if (close_on_release_elsewhere_ && HasCallback() && GetView()->IsFocusable()) {
    Report(kEventCancelled);
  }
}

void CListBox::OnFocusIn() {
  CWidget::OnFocusIn();
  Highlight(highlighted_, true);
}

void CListBox::OnFocusOut() {
  CWidget::OnFocusOut();
  Highlight(highlighted_, false);
}

// Geometry.

void CListBox::OnXChanged() { scroll_view_->SetX(GetContentView()->GetX() + kViewportInset); }

void CListBox::OnYChanged() {
  scroll_view_->SetY(GetContentView()->GetY() + GetBoxInset() + kViewportInset);
}

void CListBox::OnWidthChanged() {
  CWidgetCore::OnWidthChanged();
  // A content width of 200 gives a viewport of 196 and, unless the line view fits its own width,
  // lines of 186.
  const int32_t width = GetContentView()->GetWidth() - kViewportShrink;
  CView* lines = line_view_;
  if (!lines->GetFitWidth()) lines->SetWidth(width);
  scroll_view_->SetWidth(width);
  for (int32_t index = 0; index < GetLineCount(); ++index) {
    GetLine(index)->GetView()->SetWidth(lines->GetWidth() - kLineIndent);
  }
}

void CListBox::OnHeightChanged() {
  CWidgetCore::OnHeightChanged();
  const int32_t height = GetContentView()->GetHeight();
  CView* lines = line_view_;
  if (!lines->GetFitHeight()) lines->SetHeight(height);
  // With a box inset of 3 this takes off 8, the same as kListFrameHeight adds: a content height of
  // 68 leaves 60 for the lines.
  scroll_view_->SetHeight(height - 2 * (GetBoxInset() + kViewportInset));
}
