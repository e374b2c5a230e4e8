// The text label: one text made from the setup value it is given (numbers, dates and times by
// the value-text rules), aligned in both directions, coloured by state, sized to its text on
// request, and reporting a click to its item.
#pragma once

#include <cstdint>

#include "browser/lib/pool.h"
#include "gui/framework/text_element.h"
#include "gui/framework/view_ref.h"
#include "gui/framework/widget.h"
#include "gui/widgets/text_look.h"

// What a label reports when it is clicked.
// The text a label starts with: 20 pixels at 1024 x 768, dark grey, in a 300-pixel text view.
inline constexpr int32_t kLabelTextSize = 20;
inline constexpr int32_t kLabelTextWidth = 300;
inline constexpr uint32_t kLabelTextColor = 0xFF404040;

class CLabel : public CWidget {
 public:
  explicit CLabel(CView* parent);

  CTextElement* GetTextElement() const;
  CView* GetTextView() const { return text_view_; }
  // The text the value gave, or null.
  const CHAR16* GetText() const { return text_.get(); }
  // Child items are made inside the text view.
  CView* GetContainerView() const override { return text_view_; }

  // The background of the normal look, as a list gives its lines one; shown at once when normal.
  void SetNormalBackground(uint32_t argb);

  void ApplyAttributes(const ATTRIBUTE_NODE* list) override;
  void SetValue(const void* value, UINTN size) override;
  void SetState(uint32_t state) override;
  void UpdateAppearance() override;

  void OnClick(const POINTER_EVENT& event) override;
  void OnPointerOver(const POINTER_EVENT& event) override { EnterAndUpdate(event); }
  void OnPointerLeave(const POINTER_EVENT& event) override { LeaveAndUpdate(event); }
  void OnFocusIn() override { FocusInAndUpdate(); }
  void OnFocusOut() override { FocusOutAndUpdate(); }
  void OnWidthChanged() override;
  void OnHeightChanged() override;

 protected:
  ~CLabel() override = default;

 private:
  // Sizes the own view to the text view along the fit axes.
  void SizeToText();

  CViewRef text_view_;
  PoolPtr<CHAR16> text_;
  uint16_t text_length_ = 0;
  uint16_t minimum_height_ = 0;
  // The background of the normal look: key 306, or what the own view had when none was given.
  uint32_t normal_background_ = 0;
};
