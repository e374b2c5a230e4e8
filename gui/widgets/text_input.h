// A multi-line text area with a caret: the arrow keys and the pointer move the caret, characters
// go in at the caret, Backspace takes the one before it and Enter breaks the line. The text keeps
// to its maximum length and to nine lines; a tenth is refused with a warning. It reports nothing:
// when the focus leaves, the edited text becomes the widget's value. While it is used it shows the
// full input panel.
#pragma once

#include <cstdint>

#include "browser/lib/pool.h"
#include "gui/framework/text_element.h"
#include "gui/framework/widget.h"
#include "gui/widgets/text_entry.h"

class CTextInput final : public CTextEntry {
 public:
  static constexpr float kLineSpacingExtra = 26.0f;
  static constexpr uint32_t kMaxLines = 9;

  explicit CTextInput(CView* parent);

  void ApplyAttributes(const ATTRIBUTE_NODE* list) override;
  // Shows the value's text. The value a front end reads back after the focus left holds the
  // edited text in capacity + 1 characters.
  void SetValue(const void* value, UINTN size) override;
  void SetState(uint32_t state) override { SetStateAndAppearance(state); }
  CView* GetContainerView() const override { return text_->GetView(); }
  void UpdateAppearance() override;

  bool HandleKey(uint32_t action) override;
  void OnClick(const POINTER_EVENT& event) override;
  void OnClickElsewhere(const POINTER_EVENT& event) override;
  void OnPointerOver(const POINTER_EVENT& event) override { EnterAndUpdate(event); }
  void OnPointerLeave(const POINTER_EVENT& event) override { LeaveAndUpdate(event); }
  void OnFocusIn() override;
  void OnFocusOut() override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;

  // Moves `caret` to the nearest character of the line above (kCaretLineUp) or below; the first
  // and last line keep it. Returns the new caret, which the text element shows.
  static uint16_t MoveCaretToAdjacentLine(CTextElement* text, uint32_t action, uint16_t caret);

  const char16_t* GetEditText() const { return edit_.get(); }
  uint16_t GetCaret() const { return caret_; }
  CTextElement* GetTextElement() const { return text_; }

 private:
  ~CTextInput() override = default;

  // Puts the character in at the caret; false when there is no room or no buffer.
  bool Insert(CHAR16 character);
  void Backspace();
  // Shows the buffer with the caret; the lines it now takes.
  uint32_t ShowEdit();
  void RefuseLastInsertion();
  void DropEditBuffers() override;

  PoolPtr<CHAR16> undo_;
  uint16_t caret_ = 0;
};
