/*
 * Builds a hidden box around a child text view and keeps the two sizes in step: SetText takes the
 * size of the wrapped text for the box, and a new box width goes back to the text less both
 * insets.
 */
#include "gui/framework/tooltip.h"

#include "gui/framework/redraw_manager.h"
#include "gui/framework/ref_ptr.h"
#include "gui/framework/screen_scale.h"
#include "gui/framework/text_element.h"
#include "gui/framework/view.h"

CTooltip::CTooltip(CView* parent) : CElement(parent) {
  CView* view = GetView();
  view->SetFitHeight(true);
  CRef<CTextElement> text = CRef<CTextElement>::Adopt(new CTextElement(view));
  text_element_ = text.get();
  // Cut to whole pixels: a scale of 1.4 gives 16, not 16.8.
  text_element_->SetTextSize(static_cast<float>(static_cast<int32_t>(gScreenScaleY * kTextSize)));
  text_element_->SetColor(kTextColour);
  text_element_->SetVerticalAlignment(kTextAlignCentre);
  // The text wraps at the tooltip's widest and the box follows it.
  text_element_->GetView()->SetFitContent(true);
  text_element_->GetView()->SetPosition(kInset, kInset);
  view->SetWidth(kInitialSize);
  view->SetHeight(kInitialSize);
  view->SetBackgroundColor(kBackground);
  view->SetVisible(false);
}

void CTooltip::SetText(const char16_t* text) {
  text_ = text != nullptr ? text : u"";
  CView* text_view = text_element_->GetView();
  // Back to the full wrapping width first, as the last text may have left the view narrower.
  text_view->SetWidth(kTextWidth);
  text_element_->SetText(text_.c_str());
  // A text 120 wide gives a box of 126, and OnWidthChanged sets the text to 120 again.
  GetView()->SetWidth(text_view->GetWidth() + 2 * kInset);
  GetView()->SetHeight(text_view->GetHeight() + 2 * kInset);
  CRedrawManager::GetInstance()->RequestLayout(text_view);
}

void CTooltip::OnXChanged() { text_element_->GetView()->SetPosition(kInset, kInset); }

void CTooltip::OnYChanged() { text_element_->GetView()->SetPosition(kInset, kInset); }

void CTooltip::OnWidthChanged() {
  text_element_->GetView()->SetWidth(GetView()->GetWidth() - 2 * kInset);
}
