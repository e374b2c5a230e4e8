#include "gui/widgets/text_entry.h"

#include <optional>

#include "gui/framework/ref_ptr.h"
#include "gui/framework/screen_scale.h"
#include "gui/framework/setup_value_text.h"
#include "gui/framework/view.h"
#include "gui/framework/widget_attribute_keys.h"
#include "gui/widgets/edit_range.h"

CTextEntry::CTextEntry(CView* parent) : CWidget(parent) {
  CRef<CTextElement> text = CRef<CTextElement>::Adopt(new CTextElement(GetContentView()));
  text_ = text.get();
  text_->SetTextSize(static_cast<float>(static_cast<int32_t>(kTextSize * gScreenScaleY)));
}

const CEditRange* CTextEntry::Range() const {
  return static_cast<const CEditRange*>(GetControlData());
}

uint32_t CTextEntry::IntegerMode() const {
  const CEditRange* range = Range();
  return range != nullptr ? range->mode : kIntegerDecimal;
}

void CTextEntry::SetValueType(uint32_t type) {
  const CEditRange* range = Range();
  const std::optional<EDIT_LIMITS> limits =
      range != nullptr ? EditLimitsFor(*range, type) : std::nullopt;
  // The buffers are dropped while the old type and capacity still describe them.
  if (type != GetValueType() || (limits && limits->capacity != maximum_)) DropEditBuffers();
  CWidget::SetValueType(type);
  if (limits) {
    minimum_ = limits->least;
    maximum_ = limits->capacity;
  }
}

void CTextEntry::DropEditBuffers() {
  edit_.reset();
  length_ = 0;
  ShowCommittedText();
}

void CTextEntry::ShowCommittedText() { text_->SetText(shown_.get()); }

void CTextEntry::ApplyTextLook(const ATTRIBUTE_NODE* list) {
  text_->SetTypeface(GetTypeface());
  if (GetTextSize() != 0) text_->SetTextSize(static_cast<float>(GetTextSize()));
  if (const uint32_t color = GetTextColor(kRoleNormal); color != 0) {
    text_->GetView()->SetForegroundColor(color);
    text_->SetColor(color);
  }
  normal_background_ = FindAttribute(list, kAttrBackgroundColor) != nullptr
                           ? GetBackgroundColor(kRoleNormal)
                           : GetView()->GetBackgroundColor();
}

bool CTextEntry::TakeValueText(const void* value, UINTN size) {
  CWidget::SetValue(value, size);
  DropEditBuffers();
  if (GetValue().IsEmpty()) return false;
  shown_ = SetupValueToText(GetValue().Data(), GetValue().Size(), GetValueType(), IntegerMode());
  ShowCommittedText();
  return true;
}

void CTextEntry::FitToText() {
  CView* text_view = text_->GetView();
  if (text_view->GetFitHeight()) {
    GetView()->SetHeight(text_view->GetHeight() + 2 * GetContentOffsetY());
  }
  if (text_view->GetFitWidth()) {
    GetView()->SetWidth(text_view->GetWidth() + 2 * GetContentOffsetX());
  }
}

PoolPtr<CHAR16> CTextEntry::AllocateEditBuffer() const {
  return AllocateZeroedPool<CHAR16>((static_cast<UINTN>(maximum_) + 1) * sizeof(CHAR16));
}
