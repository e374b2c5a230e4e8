// An image control with one line of text over its base image, the value buffer shown as it
// stands (fan speeds, profile names on the tuning page). The text is white, centred unless the
// attributes place it.
#pragma once

#include <cstdint>
#include <string>

#include "gui/framework/text_element.h"
#include "gui/framework/view_ref.h"
#include "gui/widgets/image_control.h"

// A text position of -1 centres the text on that axis.
// Where the text stands on the image.
enum ImageWithTextKey : uint32_t {
  kAttrTextX = 403,
  kAttrTextY = 404,
};

inline constexpr int32_t kImageTextCentred = -1;

class CImageWithText final : public CImageControl {
 public:
  explicit CImageWithText(CView* parent);

  CTextElement* GetImageText() const { return text_view_ != nullptr ? text_ : nullptr; }
  CView* GetImageTextView() const { return text_view_; }

  void ApplyAttributes(const ATTRIBUTE_NODE* list) override;
  // Shows the buffer as UTF-16 text, whatever the value type, and places it.
  void SetValue(const void* value, UINTN size) override;
  void SetState(uint32_t state) override;

 private:
  ~CImageWithText() override = default;

  void PlaceText();

  CTextElement* text_ = nullptr;  // held by its view
  std::u16string shown_;          // what the text element shows; it keeps a pointer
  CViewRef text_view_;
  int32_t text_x_ = kImageTextCentred;
  int32_t text_y_ = kImageTextCentred;
};
