/*
 * Shows a picture on two stacked child views that follow the size of the content view.
 * ApplyAttributes notes which state images exist, and UpdateAppearance later hands both views to
 * the shared image routine, so the attributes have to come first.
 */
#include "gui/widgets/image_control.h"

#include "gui/framework/view.h"

namespace {
constexpr uint8_t kTransparent = 0;
}  // namespace

CImageControl::CImageControl(CView* parent) : CWidget(parent) {
  base_view_ = new CView(GetContentView());
  overlay_view_ = new CView(GetContentView());  // made second, so drawn above
}

void CImageControl::ApplyAttributes(const ATTRIBUTE_NODE* list) {
  CWidget::ApplyAttributes(list);
  SetHasRoleImage(kRoleDisabled,
                  GetImageReference(kRoleDisabled) != nullptr || GetImage(kRoleDisabled).id != 0);
  // A role has an image if it carries a reference or a nonzero image id; either one is enough.
  const bool hover = GetImageReference(kRoleHover) != nullptr || GetImage(kRoleHover).id != 0;
  SetHasRoleImage(kRoleHover, hover);
  if (!hover) overlay_view_->SetAlpha(kTransparent);
  if (const uint32_t background = GetBackgroundColor(kRoleNormal); background != 0) {
    base_view_->SetBackgroundColor(background);
  }
}

void CImageControl::UpdateAppearance() {
  CView* overlay = overlay_view_;
  if (overlay == nullptr) return;
  UpdateImageAppearance(base_view_, overlay);
}

void CImageControl::OnWidthChanged() {
  CWidgetCore::OnWidthChanged();
  const int32_t width = GetContentView()->GetWidth();
  // Either view reference may be null here, so both are tested before they are resized.
  if (CView* overlay = overlay_view_) overlay->SetWidth(width);
  if (CView* base = base_view_) base->SetWidth(width);
}

void CImageControl::OnHeightChanged() {
  CWidgetCore::OnHeightChanged();
  const int32_t height = GetContentView()->GetHeight();
  if (CView* overlay = overlay_view_) overlay->SetHeight(height);
  if (CView* base = base_view_) base->SetHeight(height);
}
