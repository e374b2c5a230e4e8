#include "gui/widgets/progress_bar.h"

#include <cstring>

#include "gui/framework/attribute_list.h"
#include "gui/framework/view.h"

namespace {

// The bar starts one pixel inside the widget, and is that much shorter at each end.
constexpr int32_t kBarInset = 1;

}  // namespace

CProgressBar::CProgressBar(CView* parent) : CWidget(parent) {
  CView* bar = new CView(GetContentView());
  bar->SetPosition(kBarInset, kBarInset);
  bar->SetWidth(2 * kBarInset);
  bar->SetVisible(true);
  bar_view_ = bar;
  GetView()->SetBackgroundColor(kEmptyColor);
}

void CProgressBar::ApplyAttributes(const ATTRIBUTE_NODE* list) {
  CWidget::ApplyAttributes(list);
  CView* bar = bar_view_;
  if (const uint32_t background = GetBackgroundColor(kRoleNormal); background != 0 && bar) {
    bar->SetBackgroundColor(background);
  }
}

void CProgressBar::SetValue(const void* value, UINTN size) {
  const uint64_t maximum = size == 0 ? kPercent : size;
  CWidget::SetValue(value, value != nullptr ? sizeof(uint32_t) : 0);
  CView* bar = bar_view_;
  if (GetValue().IsEmpty() || bar == nullptr) return;
  uint32_t current;
  std::memcpy(&current, GetValue().Data(), sizeof(current));
  bar->SetVisible(true);
  // In 64 bits: a value near the top of its range times 100 does not wrap.
  const uint64_t percent = uint64_t{current} * kPercent / maximum;
  const int64_t length =
      int64_t{GetView()->GetWidth() - 2 * kBarInset} * static_cast<int64_t>(percent) / kPercent;
  bar->SetWidth(static_cast<int32_t>(length));
  bar->SetBackgroundColor(kBarColor);
}

void CProgressBar::SetState(uint32_t state) {
  CWidget::SetState(state);
  if (state == kWidgetHidden) GetView()->SetVisible(false);
}

void CProgressBar::OnWidthChanged() {
  CWidgetCore::OnWidthChanged();
  if (CView* bar = bar_view_) bar->SetWidth(GetContentView()->GetWidth() - kBarInset);
}

void CProgressBar::OnHeightChanged() {
  CWidgetCore::OnHeightChanged();
  if (CView* bar = bar_view_) bar->SetHeight(GetContentView()->GetHeight() - 2 * kBarInset);
}
