#include "gui/widgets/pointer_tracking_container.h"

#include <vector>

#include "browser/engine/browser_action.h"
#include "gui/framework/application.h"
#include "gui/framework/key_listener.h"
#include "gui/framework/screen_scale.h"
#include "gui/framework/view.h"
#include "gui/framework/widget_attribute_keys.h"

namespace {

int32_t Scaled(int32_t value, float factor) { return static_cast<int32_t>(value * factor); }

}  // namespace

CPointerTrackingContainer::CPointerTrackingContainer(CView* parent) : CWidget(parent) {
  CView* track = new CView(GetContentView());
  track_view_ = track;
  layout_ = CRef<CTrackingLayout>::Adopt(CTrackingLayout::Create());
  track->SetLayout(layout_.get());
}

void CPointerTrackingContainer::ApplyAttributes(const ATTRIBUTE_NODE* list) {
  CWidget::ApplyAttributes(list);
  layout_->SetLeftMargin(Scaled(GetSetting(kAttrLeftMargin), gScreenScaleX));
  layout_->SetTopMargin(Scaled(GetSetting(kAttrTopMargin), gScreenScaleY));
  layout_->SetHorizontalSpacing(Scaled(GetSetting(kAttrHorizontalSpacing), gScreenScaleX));
  layout_->SetVerticalSpacing(Scaled(GetSetting(kAttrVerticalSpacing), gScreenScaleY));
  if (CView* track = track_view_) track->RunLayout();
}

void CPointerTrackingContainer::OnWidthChanged() {
  CWidgetCore::OnWidthChanged();
  if (CView* track = track_view_) track->SetWidth(GetContentView()->GetWidth());
}

void CPointerTrackingContainer::OnHeightChanged() {
  CWidgetCore::OnHeightChanged();
  if (CView* track = track_view_) track->SetHeight(GetContentView()->GetHeight());
}

void CPointerTrackingContainer::OnPointerUp(const POINTER_EVENT& event) {
  CWidget::OnPointerUp(event);
  CView* track = track_view_;
  if (track == nullptr || layout_->GetTrackedChild() == nullptr) return;
  layout_->DropTracked();
  // The focus order follows the places, left to right; each child present once.
  const std::vector<CView*> order = layout_->OrderByX(track);
  ReorderFocusList(order.data(), static_cast<uint32_t>(order.size()));
}

bool CPointerTrackingContainer::HandleKey(uint32_t action) {
  uint32_t query = 0;
  switch (action) {
    case kActionLeft:
    case kActionUp:
      query = kFocusPrevious;
      break;
    case kActionRight:
    case kActionDown:
      query = kFocusNext;
      break;
    case kActionEnd:
      query = kFocusLastFocusable;
      break;
    case kActionHome:
      CApplication::GetInstance()->FocusFirst();
      return true;
    default:
      return false;
  }
  CView* found = nullptr;
  QueryFocusList(query, &found);
  if (found == nullptr) return false;
  CApplication::GetInstance()->SetFocusView(found);
  return true;
}
