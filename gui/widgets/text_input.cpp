#include "gui/widgets/text_input.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "browser/engine/browser_action.h"
#include "browser/lib/wide_string.h"
#include "browser/string_tokens.h"
#include "gui/framework/front_end_calls.h"
#include "gui/framework/ref_ptr.h"
#include "gui/framework/screen_scale.h"
#include "gui/framework/setup_value_text.h"
#include "gui/framework/view.h"
#include "gui/framework/widget_attribute_keys.h"
#include "gui/widgets/edit_range.h"

namespace {

constexpr uint32_t kPanelFull = 3;
constexpr CHAR16 kCarriageReturn = 13;
constexpr CHAR16 kLineFeed = 10;
// A click finds its line by the line's bottom less this, and its character left of this.
constexpr int32_t kClickLineSlack = 5;
constexpr int32_t kClickCharacterInset = 15;

}  // namespace

CTextInput::CTextInput(CView* parent) : CTextEntry(parent) {
  text_->SetHorizontalAlignment(kTextAlignStart);
  // Lines fill the area from the top, as they are written.
  text_->SetVerticalAlignment(kTextAlignStart);
  text_->SetCaret(true, 0);
  text_->SetLineSpacing(CTextElement::kDefaultSpacingMultiplier, kLineSpacingExtra);
  SetBoxFrameColor(0);
}

// Binding.

void CTextInput::ApplyAttributes(const ATTRIBUTE_NODE* list) {
  CWidget::ApplyAttributes(list);
  int32_t padding = 0;
  for (const ATTRIBUTE_NODE* node = list; node != nullptr && node->key != kAttrEnd;
       node = node->next) {
    switch (node->key) {
      case kAttrAlignment:
        text_->SetHorizontalAlignment(AttributeValue<uint8_t>(*node));
        break;
      case kAttrSecondViewX:
        padding += 2 * AttributeValue<int32_t>(*node);
        break;
      case kAttrTextInset:
        text_->GetView()->SetX(AttributeValue<int32_t>(*node));
        padding += 2 * AttributeValue<int32_t>(*node);
        break;
      default:
        break;
    }
  }
  // The width that the insets take is lost for breaking lines; the text is not moved by it.
  text_->SetRightPadding(padding);
  ApplyTextLook(list);
}

void CTextInput::DropEditBuffers() {
  undo_.reset();
  caret_ = 0;
  CTextEntry::DropEditBuffers();
}

void CTextInput::SetValue(const void* value, UINTN size) {
  if (!TakeValueText(value, size)) return;
  if (maximum_ != 0) {
    edit_ = AllocateEditBuffer();
    undo_ = AllocateEditBuffer();
    if (!undo_) edit_.reset();
  }
  if (edit_ && shown_) {
    length_ = static_cast<uint16_t>(std::min<UINTN>(WideLength(shown_.get()), maximum_));
    std::memcpy(edit_.get(), shown_.get(), length_ * sizeof(CHAR16));
    edit_.get()[length_] = 0;
  }
  text_->SetText(shown_.get());
  FitToText();
}

// Look.

void CTextInput::UpdateAppearance() {
  uint32_t background = normal_background_;
  uint32_t color = GetTextColor(kRoleNormal);
  bool may_clear = true;
  if (GetState() == kWidgetDisabled) {
    background = GetBackgroundColor(kRoleDisabled);
    color = GetTextColor(kRoleDisabled);
    may_clear = false;
  } else if (IsFocused()) {
    background = GetBackgroundColor(kRoleFocused);
    color = GetTextColor(kRoleFocused);
    may_clear = false;
  }
  CView* view = GetView();
  if (background != view->GetBackgroundColor() && (background != 0 || may_clear)) {
    view->SetBackgroundColor(background);
  }
  if (color != 0 && color != text_->GetColor()) {
    text_->GetView()->SetForegroundColor(color);
    text_->SetColor(color);
  }
}

void CTextInput::OnWidthChanged() {
  CWidgetCore::OnWidthChanged();
  CView* text_view = text_->GetView();
  if (!text_view->GetFitWidth()) text_view->SetWidth(GetContentView()->GetWidth());
}

void CTextInput::OnHeightChanged() {
  CWidgetCore::OnHeightChanged();
  CView* text_view = text_->GetView();
  if (!text_view->GetFitHeight()) text_view->SetHeight(GetContentView()->GetHeight());
}

// Pointer and focus.

void CTextInput::OnClick(const POINTER_EVENT& event) {
  if (GetState() != kWidgetNormal) return;
  if (text_->GetText() != nullptr) {
    // The event is the own view's; the lines are the text view's.
    const int32_t y = event.y - text_->GetView()->GetY() - GetContentOffsetY();
    const int32_t x = event.x - text_->GetView()->GetX() - GetContentOffsetX();
    const std::vector<TEXT_LINE>& lines = text_->GetLines();
    caret_ = length_;
    for (uint32_t line = 0; line < lines.size(); ++line) {
      if (lines[line].bottom >= y - kClickLineSlack) {
        caret_ =
            std::min<uint16_t>(text_->PositionFromPoint(line, x - kClickCharacterInset), length_);
        break;
      }
    }
  }
  ShowEdit();
  gFrontEndCalls->show_input_panel(kPanelFull);
  UpdateAppearance();
}

void CTextInput::OnClickElsewhere(const POINTER_EVENT& event) {
  if (GetState() != kWidgetNormal) return;
  if (!gFrontEndCalls->is_pointer_on_input_panel()) gFrontEndCalls->hide_input_panel();
}

void CTextInput::OnFocusIn() {
  CWidget::OnFocusIn();
  text_->SetCaret(true, caret_);
  text_->GetView()->Invalidate();
  UpdateAppearance();
}

void CTextInput::OnFocusOut() {
  CWidget::OnFocusOut();
  if (length_ != 0 && edit_) {
    // The value becomes the text in a buffer of the capacity and its terminator.
    const UINTN bytes = (static_cast<UINTN>(maximum_) + 1) * sizeof(CHAR16);
    PoolPtr<CHAR16> text = AllocateZeroedPool<CHAR16>(bytes);
    if (text) {
      std::memcpy(text.get(), edit_.get(), length_ * sizeof(CHAR16));
      CWidget::SetValue(text.get(), bytes);
    }
  }
  text_->SetCaret(false, caret_);
  text_->GetView()->Invalidate();
  UpdateAppearance();
  gFrontEndCalls->hide_input_panel();
}

// Keys.

uint16_t CTextInput::MoveCaretToAdjacentLine(CTextElement* text, uint32_t action, uint16_t caret) {
  const std::vector<TEXT_LINE>& lines = text->GetLines();
  if (lines.empty()) return caret;
  uint32_t line = 0;
  while (line + 1 < lines.size() && lines[line].end < caret) ++line;
  const int32_t x = text->GetText() != nullptr ? text->MeasureRun(lines[line].start, caret) : 0;
  const bool up = action == kCaretLineUp;
  if ((up && line == 0) || (!up && line + 1 >= lines.size())) return caret;
  const uint16_t moved = text->PositionOnLine(action, line, x);
  text->SetCaret(text->IsCaretShown(), moved);
  return moved;
}

bool CTextInput::HandleKey(uint32_t action) {
  // A grayed-out area keeps its text; the keys pass the focus on.
  if (GetState() != kWidgetNormal) return CWidget::HandleKey(action);
  bool inserted = false;
  switch (action) {
    case kActionLeft:
      if (text_->GetText() != nullptr && caret_ > 0) --caret_;
      break;
    case kActionRight:
      if (caret_ < length_) ++caret_;
      break;
    case kActionUp:
    case kActionDown:
      caret_ = std::min(MoveCaretToAdjacentLine(text_, action, caret_), length_);
      break;
    case kActionNext:
    case kActionPrevious:
      return false;
    case kActionBackspace:
      Backspace();
      break;
    default: {
      // Keys with a scan code, and any key once the text is full, are swallowed: Esc or Page Up
      // must not leave the area.
      if (GetLastKeyScanCode() != 0 || length_ >= maximum_) break;
      CHAR16 character = GetLastKeyChar();
      if (character == kCarriageReturn) character = kLineFeed;
      if (character == 0) return false;
      inserted = Insert(character);
      break;
    }
  }
  if (!edit_) return true;
  const uint32_t lines = ShowEdit();
  if (inserted && lines > kMaxLines) RefuseLastInsertion();
  return true;
}

bool CTextInput::Insert(CHAR16 character) {
  if (!edit_ || length_ >= maximum_) return false;
  CHAR16* edit = edit_.get();
  std::memcpy(undo_.get(), edit, (static_cast<UINTN>(maximum_) + 1) * sizeof(CHAR16));
  std::memmove(edit + caret_ + 1, edit + caret_, (length_ - caret_) * sizeof(CHAR16));
  edit[caret_] = character;
  ++length_;
  ++caret_;
  return true;
}

void CTextInput::Backspace() {
  if (!edit_ || caret_ == 0) return;
  CHAR16* edit = edit_.get();
  std::memmove(edit + caret_ - 1, edit + caret_, (length_ - caret_) * sizeof(CHAR16));
  --length_;
  --caret_;
}

uint32_t CTextInput::ShowEdit() {
  if (!edit_) return 0;
  edit_.get()[length_] = 0;
  text_->SetCaret(text_->IsCaretShown(), caret_);
  text_->SetText(edit_.get());
  text_->LayOutText(edit_.get(), length_);
  uint32_t lines = text_->CountLines();
  // A final line feed opens a line that holds nothing yet.
  const std::vector<TEXT_LINE>& laid = text_->GetLines();
  if (length_ > 0 && edit_.get()[length_ - 1] == kLineFeed &&
      (laid.empty() || laid.back().start < length_)) {
    ++lines;
  }
  return lines;
}

void CTextInput::RefuseLastInsertion() {
  --length_;
  --caret_;
  std::memcpy(edit_.get(), undo_.get(), (static_cast<UINTN>(maximum_) + 1) * sizeof(CHAR16));
  ShowEdit();
  gFrontEndCalls->show_confirm_dialog(kStrLineLimitTitle, kStrLineLimitText, kConfirmActionReturn);
}
