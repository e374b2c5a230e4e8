#include "gui/widgets/sliding_panel.h"

#include "browser/engine/browser_action.h"
#include "gui/framework/application.h"
#include "gui/framework/focus_chain.h"
#include "gui/framework/notification_code.h"
#include "gui/framework/screen_scale.h"
#include "gui/framework/view.h"
#include "gui/framework/widget_attribute_keys.h"

namespace {

// Setting 340: which way the children stand.
enum PanelOrientation : int32_t {
  kPanelVertical = 0,
  kPanelHorizontal = 1,
};

int32_t Scaled(int32_t value, float factor) { return static_cast<int32_t>(value * factor); }

}  // namespace

CSlidingPanel::CSlidingPanel(CView* parent) : CWidget(parent) {
  CView* panel = new CView(GetContentView());
  panel->SetVisible(false);
  panel_view_ = panel;
  layout_ = CRef<CBoxLayout>::Adopt(CBoxLayout::Create(false, 0, 0));
  panel->SetLayout(layout_.get());
  GetView()->SetVisible(true);
}

void CSlidingPanel::ApplyAttributes(const ATTRIBUTE_NODE* list) {
  CWidget::ApplyAttributes(list);
  const int32_t start = GetSetting(kAttrLayoutStart);
  const int32_t spacing = GetSetting(kAttrLayoutSpacing);
  switch (GetSetting(kAttrOrientation)) {
    case kPanelVertical:
      layout_->SetVertical(true);
      layout_->SetStart(Scaled(start, gScreenScaleY));
      layout_->SetSpacing(Scaled(spacing, gScreenScaleY));
      break;
    case kPanelHorizontal:
      layout_->SetVertical(false);
      layout_->SetStart(Scaled(start, gScreenScaleX));
      layout_->SetSpacing(Scaled(spacing, gScreenScaleX));
      break;
    default:
      break;
  }
  CView* panel = panel_view_;
  if (panel == nullptr) return;
  if (const EFI_GUID* reference = GetImageReference(kRoleNormal); reference != nullptr) {
    panel->SetDrawImage(true);
    panel->SetImage(*reference, 0);
  } else if (GetImage(kRoleNormal).id != 0) {
    panel->SetDrawImage(true);
    panel->SetImage(GetImage(kRoleNormal).file, GetImage(kRoleNormal).id);
  }
  panel->RunLayout();
}

void CSlidingPanel::OnWidthChanged() {
  CWidgetCore::OnWidthChanged();
  if (CView* panel = panel_view_) panel->SetWidth(GetContentView()->GetWidth());
}

void CSlidingPanel::OnHeightChanged() {
  CWidgetCore::OnHeightChanged();
  if (CView* panel = panel_view_) panel->SetHeight(GetContentView()->GetHeight());
}

// Sliding.

void CSlidingPanel::OnPointerOver(const POINTER_EVENT& event) {
  CWidget::OnPointerOver(event);
  if (animating_ || open_) return;
  // The event is relative to the view that was hit; the corner is the own view's.
  CView* view = GetView();
  const int32_t x =
      event.hit != nullptr ? event.x + event.hit->GetScreenX() - view->GetScreenX() : event.x;
  const int32_t y =
      event.hit != nullptr ? event.y + event.hit->GetScreenY() - view->GetScreenY() : event.y;
  if (x < view->GetWidth() - kCornerSize || y > kCornerSize) return;
  if (home_pending_) {
    home_x_ = view->GetX();
    home_y_ = view->GetY();
    home_pending_ = false;
  }
  Slide(home_x_ + view->GetWidth(), home_x_, true);
  OfferChildren(true);
}

void CSlidingPanel::OnPointerLeave(const POINTER_EVENT& event) {
  CWidget::OnPointerLeave(event);
  const int32_t screen_x = event.x + (event.hit != nullptr ? event.hit->GetScreenX() : 0);
  // Only towards the left: the screen x of the pointer is left of where the panel rests.
  if (animating_ || !open_ || screen_x >= home_x_) return;
  Slide(home_x_, home_x_ + GetView()->GetWidth(), false);
  OfferChildren(false);
}

void CSlidingPanel::Slide(int32_t from_x, int32_t to_x, bool opening) {
  start_x_ = from_x;
  start_y_ = home_y_;
  end_x_ = to_x;
  end_y_ = home_y_;
  opening_ = opening;
  animating_ = true;
  open_ = opening;
  slide_animator_.Start();
}

void CSlidingPanel::SlideStep(double eased) {
  CView* view = GetView();
  view->SetPosition(start_x_ + static_cast<int32_t>((end_x_ - start_x_) * eased),
                    start_y_ + static_cast<int32_t>((end_y_ - start_y_) * eased));
  view->SetVisible(true);
  if (CView* panel = panel_view_) panel->SetVisible(true);
}

void CSlidingPanel::SlideEnd() {
  CView* view = GetView();
  view->SetPosition(home_x_, home_y_);
  animating_ = false;
  if (opening_) return;
  view->SetVisible(false);
  if (CView* panel = panel_view_) panel->SetVisible(false);
}

void CSlidingPanel::OfferChildren(bool enabled) {
  CView* panel = panel_view_;
  if (panel == nullptr) return;
  for (CView* child = panel->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
    CApplication::GetInstance()->RegisterFocusable(child, enabled);
  }
}

// Keys.

bool CSlidingPanel::HandleKey(uint32_t action) {
  if (action != kActionUp && action != kActionDown) return false;
  CView* view = GetView();
  CView* panel = panel_view_;
  const bool down = action == kActionDown;
  CView* current = view->GetCurrentChild();
  CView* found = nullptr;
  if (current != nullptr) {
    CView* start = down ? current->GetNextSibling() : current->GetPreviousSibling();
    found = down ? view->FindNextFocusable(start) : view->FindPreviousFocusable(start);
  } else if (panel != nullptr) {
    // Nothing focused yet: from the first child, or from the last going up.
    found = down ? view->FindNextFocusable(panel->GetFirstChild())
                 : view->FindPreviousFocusable(panel->GetLastChild());
  }
  if (found == nullptr) return false;
  CApplication::GetInstance()->SetFocusView(found);
  return true;
}

void CSlidingPanel::OnNotify(uint32_t code) {
  CView* view = GetView();
  switch (code) {
    case kNotifyUp:
      HandleKey(kActionUp);
      return;
    case kNotifyDown:
      HandleKey(kActionDown);
      return;
    case kNotifyFocusIn:
      view->SetCurrentChild(gFocusChainView);
      gFocusChainView = view;
      view->PostNotify(code);
      return;
    default:
      view->PostNotify(code);
      return;
  }
}
