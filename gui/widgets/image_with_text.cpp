/*
 * Puts one text element on the base view of an image control and feeds it from the value buffer.
 * ApplyAttributes stores the position and sets the text's size and width, SetValue copies the
 * characters, and PlaceText then uses the stored position and the present sizes, so it runs after
 * the text is set.
 */
#include "gui/widgets/image_with_text.h"

#include <cstring>
#include <string>

#include "gui/framework/attribute_list.h"
#include "gui/framework/ref_ptr.h"
#include "gui/framework/screen_scale.h"
#include "gui/framework/view.h"

namespace {

constexpr int32_t kDefaultTextSize = 9;
constexpr int32_t kTextWidth = 50;
constexpr uint32_t kTextColour = 0xFFFFFFFF;
// The content width is taken 3 pixels narrower when the text is centred.
constexpr int32_t kCentringInset = 3;

}  // namespace

CImageWithText::CImageWithText(CView* parent) : CImageControl(parent) {
  CRef<CTextElement> text = CRef<CTextElement>::Adopt(new CTextElement(GetBaseView()));
  text_ = text.get();
  text_view_ = text->GetView();
}

void CImageWithText::ApplyAttributes(const ATTRIBUTE_NODE* list) {
  CImageControl::ApplyAttributes(list);
  CView* view = text_view_;
  if (view == nullptr) return;
  if (const ATTRIBUTE_NODE* node = FindAttribute(list, kAttrTextX)) {
    text_x_ = AttributeValue<int32_t>(*node);
  }
  if (const ATTRIBUTE_NODE* node = FindAttribute(list, kAttrTextY)) {
    text_y_ = AttributeValue<int32_t>(*node);
  }
  if (const uint32_t background = GetBackgroundColor(kRoleNormal); background != 0) {
    view->SetBackgroundColor(background);
  }
  if (const uint32_t colour = GetTextColor(kRoleNormal); colour != 0) {
    view->SetForegroundColor(colour);
  }
  // The text size arrives scaled to the screen; only the default is scaled here.
  const uint32_t size = GetTextSize();
  // The scaled default is cut to a whole number: at a vertical scale of 1.5, 9 becomes 13.5 and
  // then 13.
  text_->SetTextSize(
      size != 0 ? static_cast<float>(size)
                : static_cast<float>(static_cast<int32_t>(kDefaultTextSize * gScreenScaleY)));
  text_->SetHorizontalAlignment(kAlignCentre);
  view->SetFitContent(true);
  view->SetWidth(kTextWidth);
  view->SetForegroundColor(kTextColour);
  text_->SetColor(kTextColour);
}

void CImageWithText::SetValue(const void* value, UINTN size) {
  CWidget::SetValue(value, size);
  if (text_view_ == nullptr) return;
  const CValueBuffer& buffer = GetValue();
  if (buffer.Data() != nullptr && buffer.Size() != 0) {
    // The buffer is the text; it is shown up to its terminator or its end, whichever is first.
    shown_.assign(buffer.Size() / sizeof(char16_t), u'\0');
    // Only whole characters are copied, so a buffer of 7 bytes gives 3 of them and the odd byte is
    // dropped.
    std::memcpy(shown_.data(), buffer.Data(), shown_.size() * sizeof(char16_t));
    shown_.resize(std::char_traits<char16_t>::length(shown_.c_str()));
    text_->SetText(shown_.c_str());
  }
  // An empty buffer leaves the former text in place, but the view is still positioned.
  PlaceText();
}

void CImageWithText::PlaceText() {
  CView* view = text_view_;
  if (text_x_ != kImageTextCentred || text_y_ != kImageTextCentred) {
    view->SetPosition(text_x_, text_y_);
    return;
  }
  // With a content view of 103 by 30 and a text view of 50 by 12, x is 100 / 2 - 25 = 25 and y is
  // 15 - 6 = 9.
  const CView* content = GetContentView();
  view->SetPosition((content->GetWidth() - kCentringInset) / 2 - view->GetWidth() / 2,
                    content->GetHeight() / 2 - view->GetHeight() / 2);
}

void CImageWithText::SetState(uint32_t state) {
  SetStateAndAppearance(state);
  if (CView* view = text_view_) view->SetVisible(state != kWidgetHidden);
}
