#include "gui/widgets/text_look.h"

#include "gui/framework/screen_scale.h"
#include "gui/framework/view.h"

void SetTextColor(CTextElement* element, uint32_t argb, bool also_zero) {
  if (element == nullptr || (argb == 0 && !also_zero)) return;
  CView* view = element->GetView();
  if (view != nullptr && view->GetForegroundColor() != argb) view->SetForegroundColor(argb);
  if (element->GetColor() != argb) element->SetColor(argb);
}

float ScaledTextSize(int32_t size) {
  return static_cast<float>(static_cast<int32_t>(static_cast<float>(size) * gScreenScaleY));
}

CTextElement* TextElementOf(CView* view) {
  return view != nullptr ? static_cast<CTextElement*>(view->GetDelegate()) : nullptr;
}
