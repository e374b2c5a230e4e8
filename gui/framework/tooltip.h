// The one small white box with black text that the front end shows near the pointer. It keeps its
// own copy of the text and sizes itself to it: the text, wrapped at 300 pixels, with 3 pixels of
// white around it.
#pragma once

#include <cstdint>
#include <string>

#include "gui/framework/element.h"

class CTextElement;

class CTooltip final : public CElement {
 public:
  static constexpr int32_t kInset = 3;
  static constexpr int32_t kTextWidth = 300;
  static constexpr int32_t kInitialSize = 100;
  static constexpr float kTextSize = 12.0f;  // at a 768-line screen
  static constexpr uint32_t kBackground = 0xFFFFFFFF;
  static constexpr uint32_t kTextColour = 0xFF000000;

  // A hidden tooltip view under `parent` (the screen view). The creator drops one reference.
  explicit CTooltip(CView* parent);

  // Copies `text` (null: none) and sizes the box to it.
  void SetText(const char16_t* text);
  const std::u16string& GetText() const { return text_; }
  CTextElement* GetTextElement() const { return text_element_; }

  void OnXChanged() override;
  void OnYChanged() override;
  void OnWidthChanged() override;

 private:
  ~CTooltip() override = default;

  CTextElement* text_element_ = nullptr;  // held by its view, a child of the tooltip's view
  std::u16string text_;
};
