/*
 * Turns a setup value into text on a child text view and keeps the label's own view and that text
 * view in step. On an axis that fits its content the text sets the size of the label; on the other
 * axis the label's content view sets the size of the text. ApplyAttributes decides which axes fit,
 * and SetValue relies on that when it sizes the label.
 */
#include "gui/widgets/label.h"

#include <algorithm>

#include "gui/framework/attribute_list.h"
#include "gui/framework/ref_ptr.h"
#include "gui/framework/setup_value_text.h"
#include "gui/framework/view.h"
#include "gui/framework/widget_attribute_keys.h"
#include "gui/widgets/text_control_keys.h"

CLabel::CLabel(CView* parent) : CWidget(parent) {
  CRef<CTextElement> text = CRef<CTextElement>::Adopt(new CTextElement(GetContentView()));
  text->SetTextSize(ScaledTextSize(kLabelTextSize));
  text->SetVerticalAlignment(kTextAlignStart);
  text_view_ = text->GetView();
  text_view_->SetFitHeight(true);
  text_view_->SetWidth(kLabelTextWidth);
  SetTextColor(text.get(), kLabelTextColor);
}

// The element is looked up through its view instead of being stored, so callers test the result
// for null.
CTextElement* CLabel::GetTextElement() const { return TextElementOf(text_view_); }

void CLabel::ApplyAttributes(const ATTRIBUTE_NODE* list) {
  CWidget::ApplyAttributes(list);
  CTextElement* text = GetTextElement();
  CView* view = GetView();
  if (text == nullptr) return;
  for (const ATTRIBUTE_NODE* node = list; node != nullptr && node->key != kAttrEnd;
       node = node->next) {
    switch (node->key) {
      case kAttrAlignment:
        text->SetHorizontalAlignment(AttributeValue<uint8_t>(*node));
        break;
      case kAttrVerticalAlignment:
        text->SetVerticalAlignment(AttributeValue<uint8_t>(*node));
        break;
      case kAttrMinimumHeight:
        minimum_height_ = AttributeValue<uint16_t>(*node);
        break;
      default:
        break;
    }
  }
  if (GetTextSize() != 0) text->SetTextSize(static_cast<float>(GetTextSize()));
  if (GetTypeface() != nullptr) text->SetTypeface(GetTypeface());
  normal_background_ = GetBackgroundColor(kRoleNormal);
  if (normal_background_ != 0) {
    text_view_->SetBackgroundColor(normal_background_);
  } else {
    normal_background_ = view->GetBackgroundColor();
  }
  text_view_->SetFitHeight(view->GetFitHeight());
  text_view_->SetFitWidth(view->GetFitWidth());
  // With a fixed height, the view's own height replaces any minimum from the attributes, and
  // SetValue gives the label that height again.
  if (!text_view_->GetFitHeight()) minimum_height_ = static_cast<uint16_t>(view->GetHeight());
}

void CLabel::SetValue(const void* value, UINTN size) {
  CWidget::SetValue(value, size);
  // An empty value changes neither the text nor the size.
  if (GetValue().IsEmpty()) return;
  CTextElement* text = GetTextElement();
  if (text == nullptr) return;
  text->SetText(nullptr);  // the old buffer goes now
  text_ = SetupValueToText(GetValue().Data(), GetValue().Size(), GetValueType(), kIntegerDecimal);
  UINTN length = 0;
  while (text_ != nullptr && text_.get()[length] != 0) ++length;
  // The length is held in 16 bits. Without the limit, a text of 65536 characters would wrap to 0
  // and be treated as empty.
  text_length_ = static_cast<uint16_t>(std::min<UINTN>(length, UINT16_MAX));
  if (text_length_ != 0 && minimum_height_ != 0) {
    if (!text_view_->GetFitHeight()) text_view_->SetHeight(minimum_height_);
    GetView()->SetHeight(minimum_height_);
  }
  text->SetText(text_length_ != 0 ? text_.get() : nullptr);
  SizeToText();
}

void CLabel::SizeToText() {
  CView* view = GetView();
  const bool has_text = text_length_ != 0;
  // A text 24 high with a content offset of 3 gives 24 + 2 * 3 = 30, or 40 if the minimum is 40.
  // Without text the label shrinks to 0, whatever the minimum.
  if (text_view_->GetFitHeight()) {
    const int32_t height = text_view_->GetHeight() + 2 * GetContentOffsetY();
    view->SetHeight(has_text ? std::max<int32_t>(height, minimum_height_) : 0);
  }
  if (text_view_->GetFitWidth()) {
    view->SetWidth(has_text ? text_view_->GetWidth() + 2 * GetContentOffsetX() : 0);
  }
}

void CLabel::SetState(uint32_t state) {
  CWidget::SetState(state);
  if (state != kWidgetHidden) UpdateAppearance();
}

void CLabel::SetNormalBackground(uint32_t argb) {
  normal_background_ = argb;
  // In another role the colour is only stored, and UpdateAppearance applies it once the role is
  // normal again.
  if (CurrentRole() == kRoleNormal) GetView()->SetBackgroundColor(argb);
}

void CLabel::UpdateAppearance() {
  const WidgetRole role = CurrentRole();
  SetTextColor(GetTextElement(), GetTextColor(role));
  CView* view = GetView();
  // The normal role uses the stored colour, which SetNormalBackground may have changed, and
  // applies it even when it is 0. For the other roles 0 means no colour, and the present one
  // stays.
  if (role == kRoleNormal) {
    if (view->GetBackgroundColor() != normal_background_) {
      view->SetBackgroundColor(normal_background_);
    }
    return;
  }
  const uint32_t background = GetBackgroundColor(role);
  if (background != 0 && background != view->GetBackgroundColor()) {
    view->SetBackgroundColor(background);
  }
}

void CLabel::OnClick(const POINTER_EVENT& event) {
  if (GetState() != kWidgetNormal) return;
  UpdateAppearance();
  Report(kEventLabelClicked);
}

void CLabel::OnWidthChanged() {
  CWidgetCore::OnWidthChanged();
  // A fitting width is left alone, because SizeToText derives the label's width from it.
  if (CView* text = text_view_; text != nullptr && !text->GetFitWidth()) {
    text->SetWidth(GetContentView()->GetWidth());
  }
}

void CLabel::OnHeightChanged() {
  CWidgetCore::OnHeightChanged();
  // The same rule for the height: only a text view that does not fit its height follows the label.
  if (CView* text = text_view_; text != nullptr && !text->GetFitHeight()) {
    text->SetHeight(GetContentView()->GetHeight());
  }
}
