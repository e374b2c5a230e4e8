#include "gui/widgets/icon_button.h"

#include "browser/engine/browser_action.h"
#include "gui/framework/view.h"

namespace {
constexpr uint8_t kTransparent = 0;
}  // namespace

CIconButton::CIconButton(CView* parent) : CWidget(parent) {
  base_view_ = new CView(GetContentView());
  overlay_view_ = new CView(GetContentView());
  listener_ = CRef<CEventListener>::Adopt(
      new CEventListenerFor<CIconButton, &CIconButton::FireActivate>(this));
}

void CIconButton::FireActivate(int32_t unused) { ReportIfActive(kEventActivated); }

void CIconButton::Activate() {
  CRef<CIconButton> alive(this);
  CRef<CEventListener> listener = listener_;
  listener->Invoke(0);
  if (GetView() != nullptr) UpdateAppearance();
}

void CIconButton::OnClick(const POINTER_EVENT& event) {
  if (GetState() == kWidgetNormal) Activate();
}

bool CIconButton::HandleKey(uint32_t action) {
  // A disabled button takes the navigation keys only.
  if (action == kActionSelect && GetState() == kWidgetNormal) {
    Activate();
    return true;
  }
  return CWidget::HandleKey(action);
}

void CIconButton::OnWidthChanged() {
  CWidgetCore::OnWidthChanged();
  const int32_t width = GetContentView()->GetWidth();
  if (CView* overlay = overlay_view_) overlay->SetWidth(width);
  if (CView* base = base_view_) base->SetWidth(width);
}

void CIconButton::OnHeightChanged() {
  CWidgetCore::OnHeightChanged();
  const int32_t height = GetContentView()->GetHeight();
  if (CView* overlay = overlay_view_) overlay->SetHeight(height);
  if (CView* base = base_view_) base->SetHeight(height);
}

void CIconButton::ApplyAttributes(const ATTRIBUTE_NODE* list) {
  CWidget::ApplyAttributes(list);
  SetHasRoleImage(kRoleDisabled,
                  GetImageReference(kRoleDisabled) != nullptr || GetImage(kRoleDisabled).id != 0);
  const bool hover = GetImageReference(kRoleHover) != nullptr || GetImage(kRoleHover).id != 0;
  SetHasRoleImage(kRoleHover, hover);
  if (!hover) overlay_view_->SetAlpha(kTransparent);
  if (const uint32_t background = GetBackgroundColor(kRoleNormal); background != 0) {
    base_view_->SetBackgroundColor(background);
  }
}

void CIconButton::ShowBase(uint16_t id) {
  CView* base = base_view_;
  base->SetDrawImage(true);
  base->SetImage(GetImage(kRoleNormal).file, id);
}

void CIconButton::UpdateAppearance() {
  CView* overlay = overlay_view_;
  const uint16_t normal = GetImage(kRoleNormal).id;
  const uint16_t focused = GetImage(kRoleFocused).id;
  const uint16_t hover = GetImage(kRoleHover).id;
  const uint16_t hover_focused = GetImage(kRoleHoverFocused).id;
  if (GetState() == kWidgetDisabled || GetSelectedLook()) {
    ShowBase(checked_ ? hover : normal);
    overlay->SetDrawImage(false);
  } else if (IsHovered()) {
    if (!HasRoleImage(kRoleHover)) return;  // no hover look: everything stays
    ShowBase(checked_ ? hover_focused : focused);
    overlay->SetDrawImage(false);
  } else if (IsFocused() && checked_) {
    // The highlighted checked picture: an unchecked one laid over it would hide the mark.
    ShowBase(hover_focused);
    overlay->SetDrawImage(false);
  } else if (IsFocused()) {
    ShowBase(focused);
    overlay->SetDrawImage(false);
  } else {
    ShowBase(checked_ ? hover : normal);
    overlay->SetDrawImage(false);
  }
}
