#include "gui/widgets/flow_container.h"

#include "gui/framework/application.h"
#include "gui/framework/focus_chain.h"
#include "gui/framework/notification_code.h"
#include "gui/framework/screen_scale.h"
#include "gui/framework/view.h"
#include "gui/framework/view_listener.h"
#include "gui/framework/widget_attribute_keys.h"

namespace {

constexpr uint32_t kNotifyIgnored = 0x9001;

int32_t Scaled(int32_t value, float factor) { return static_cast<int32_t>(value * factor); }

}  // namespace

CFlowContainer::CFlowContainer(CView* parent) : CWidget(parent) {
  CView* content = GetContentView();
  highlight_view_ = new CView(content);
  CView* flow = new CView(content);
  flow_view_ = flow;
  layout_ = CRef<CFlowLayout>::Adopt(CFlowLayout::Create());
  flow->SetLayout(layout_.get());
  content->SetClipChildren(false);
}

CFlowContainer::~CFlowContainer() {
  if (height_call_) height_call_->Detach();
}

void CFlowContainer::ApplyAttributes(const ATTRIBUTE_NODE* list) {
  CWidget::ApplyAttributes(list);
  if (const ATTRIBUTE_NODE* node = FindAttribute(list, kAttrFlowMode)) {
    mode_ = AttributeValue<int32_t>(*node);
  }
  CFlowLayout* layout = layout_.get();
  layout->SetLeftMargin(Scaled(GetSetting(kAttrLeftMargin), gScreenScaleX));
  layout->SetTopMargin(Scaled(GetSetting(kAttrTopMargin), gScreenScaleY));
  layout->SetHorizontalSpacing(Scaled(GetSetting(kAttrHorizontalSpacing), gScreenScaleX));
  layout->SetVerticalSpacing(Scaled(GetSetting(kAttrVerticalSpacing), gScreenScaleY));
  layout->SetMode(mode_);
  CView* flow = flow_view_;
  layout->Layout(flow);
  if (GetView()->GetFitHeight()) {
    flow->SetFitHeight(true);
    if (!height_call_) {
      height_call_ = CRef<CDeferredCall<CFlowContainer>>::Adopt(
          CDeferredCall<CFlowContainer>::Create(this, &CFlowContainer::OnHeightChanged));
      flow->AddListener(height_call_.get(), kViewEventLayoutRun);
    }
    OnHeightChanged();
  } else {
    GetContentView()->SetHeight(GetView()->GetHeight());
    flow->SetHeight(GetView()->GetHeight());
  }
}

void CFlowContainer::SetState(uint32_t state) {
  CWidget::SetState(state);
  GetView()->SetVisible(state != kWidgetHidden);
}

void CFlowContainer::OnWidthChanged() {
  CWidgetCore::OnWidthChanged();
  const int32_t width = GetContentView()->GetWidth();
  if (CView* flow = flow_view_) flow->SetWidth(width);
  if (CView* highlight = highlight_view_) highlight->SetWidth(width);
}

void CFlowContainer::OnHeightChanged() {
  CView* content = GetContentView();
  CView* flow = flow_view_;
  if (content == nullptr || flow == nullptr) return;
  if (flow->GetFitHeight()) {
    const int32_t height = layout_->GetContentHeight();
    if (height != last_content_height_) {
      last_content_height_ = height;
      content->SetHeight(height < 0 ? 0 : height);
      flow->SetHeight(height < 0 ? 0 : height);
    }
  } else {
    CWidgetCore::OnHeightChanged();
    flow->SetHeight(content->GetHeight());
  }
  CView* highlight = highlight_view_;
  if (content->GetHeight() >= 2 * kHighlightInset) {
    highlight->SetHeight(content->GetHeight() - 2 * kHighlightInset);
  } else if (highlight->GetHeight() != 0) {
    highlight->SetHeight(0);
  }
}

void CFlowContainer::OnYChanged() {
  if (CView* highlight = highlight_view_) {
    highlight->SetY(GetContentView()->GetY() + kHighlightInset);
  }
}

// Focus and pointer.

bool CFlowContainer::HasFocusedImage() const {
  return GetImageReference(kRoleFocused) != nullptr || GetImage(kRoleFocused).id != 0;
}

void CFlowContainer::ShowHighlight(bool pointer_entered) {
  CView* view = GetView();
  if (HasFocusedImage()) {
    view->SetDrawImage(true);
    if (const EFI_GUID* reference = GetImageReference(kRoleFocused)) {
      view->SetImage(*reference, 0);
    } else {
      view->SetImage(GetImage(kRoleFocused).file, GetImage(kRoleFocused).id);
    }
    return;
  }
  CView* highlight = highlight_view_;
  if (pointer_entered && !focus_within_ && GetBackgroundColor(kRoleHover) != 0) {
    highlight->SetBackgroundColor(GetBackgroundColor(kRoleHover));
  } else if (GetBackgroundColor(kRoleFocused) != 0) {
    highlight->SetBackgroundColor(GetBackgroundColor(kRoleFocused));
  }
}

void CFlowContainer::HideHighlight() {
  if (HasFocusedImage()) {
    GetView()->SetDrawImage(false);
  } else if (CView* highlight = highlight_view_) {
    highlight->SetBackgroundColor(0);
  }
}

void CFlowContainer::MoveFocus(bool forward) {
  CView* view = GetView();
  CView* current = view->GetCurrentChild();
  CView* found = nullptr;
  if (current != nullptr) {
    CView* start = forward ? current->GetNextSibling() : current->GetPreviousSibling();
    found = forward ? view->FindNextFocusable(start) : view->FindPreviousFocusable(start);
  }
  // One round: from the far end once; with nothing focusable the focus stays.
  if (found == nullptr) {
    found = forward ? view->FindNextFocusable(view->GetFirstChild())
                    : view->FindPreviousFocusable(view->GetLastChild());
  }
  if (found != nullptr) CApplication::GetInstance()->SetFocusView(found);
}

void CFlowContainer::OnNotify(uint32_t code) {
  CView* view = GetView();
  switch (code) {
    case kNotifyRelayout:
      if (CView* parent = view->GetParent(); parent != nullptr && parent->GetLayout() != nullptr) {
        parent->GetLayout()->ApplyOrder(parent);
        for (CView* up = parent; up != nullptr; up = up->GetParent()) {
          if (up->GetDelegate() != nullptr) {
            up->Notify(kNotifyRelayout);
            break;
          }
        }
      }
      return;
    case kNotifyIgnored:
      return;
    case kNotifyLeft:
    case kNotifyRight:
      if (mode_ == kFlowLeftToRight) break;
      MoveFocus(code == kNotifyRight);
      return;
    case kNotifyNext:
      if (mode_ != kFlowWrapKeys) break;
      MoveFocus(true);
      return;
    case kNotifyFocusIn: {
      view->SetCurrentChild(gFocusChainView);
      gFocusChainView = view;
      view->PostNotify(code);
      Report(kEventHelp);
      focus_within_ = true;
      ShowHighlight(false);
      return;
    }
    case kNotifyFocusOut: {
      view->PostNotify(code);
      int32_t left = kFlowFocusLeft;
      Report(kEventHelp, &left);
      focus_within_ = false;
      if (HasFocusedImage()) view->SetDrawImage(false);
      if (CView* highlight = highlight_view_) highlight->SetBackgroundColor(0);
      return;
    }
    case kNotifyPointerEnter:
      pointer_within_ = true;
      ShowHighlight(true);
      return;
    case kNotifyPointerLeave:
      pointer_within_ = false;
      if (!focus_within_) HideHighlight();
      return;
    default:
      break;
  }
  view->PostNotify(code);
}
