#include "gui/widgets/vertical_list_container.h"

#include "browser/engine/browser_action.h"
#include "gui/framework/application.h"
#include "gui/framework/focus_chain.h"
#include "gui/framework/key_listener.h"
#include "gui/framework/layout.h"
#include "gui/framework/notification_code.h"
#include "gui/framework/screen_scale.h"
#include "gui/framework/view.h"
#include "gui/framework/widget_attribute_keys.h"

const char16_t CVerticalListContainer::kClassInfo[] = u"CVerticalListContainer";

namespace {

int32_t Bottom(const CView* view) { return view->GetScreenY() + view->GetHeight(); }

void Focus(CView* view) {
  if (view == nullptr) return;
  CApplication* application = CApplication::GetInstance();
  // Down on the last row (Up on the first) reveals the row that has the focus already: focusing
  // it again would only draw it again as it is.
  CView* focused = nullptr;
  application->FindFocusable(kFocusCurrent, &focused);
  if (focused == view) return;
  application->SetFocusView(view);
}

}  // namespace

CVerticalListContainer::CVerticalListContainer(CView* parent) : CWidget(parent) {
  SetClassInfo(kClassInfo);
  CRef<CListScrollView> scroll =
      CRef<CListScrollView>::Adopt(new CListScrollView(GetContentView(), kScrollModeVertical));
  scroll_ = scroll.get();
  scroll_view_ = scroll->GetView();
  CView* content = new CView(scroll->GetView());
  content->SetFitHeight(true);
  content_ = content;
  layout_ = CRef<CBoxLayout>::Adopt(CBoxLayout::Create(true, 0, 0));
  content->SetLayout(layout_.get());
  scroll->SetContent(content);
  OnWidthChanged();
  OnHeightChanged();
}

void CVerticalListContainer::ApplyAttributes(const ATTRIBUTE_NODE* list) {
  CWidget::ApplyAttributes(list);
  layout_->SetStart(static_cast<int32_t>(GetSetting(kAttrLayoutStart) * gScreenScaleX));
  layout_->SetSpacing(static_cast<int32_t>(GetSetting(kAttrLayoutSpacing) * gScreenScaleX));
  if (CView* content = content_) layout_->Layout(content);
}

void CVerticalListContainer::OnWidthChanged() {
  CWidgetCore::OnWidthChanged();
  FitInnerWidth(content_, scroll_view_);
}

void CVerticalListContainer::OnHeightChanged() {
  CWidgetCore::OnHeightChanged();
  FitInnerHeight(content_, scroll_view_);
}

int32_t CVerticalListContainer::Margin(float factor) const {
  return static_cast<int32_t>(GetSetting(kAttrLayoutSpacing) * factor);
}

bool CVerticalListContainer::InContent(const CView* view) const {
  const CView* content = content_;
  return content != nullptr && view != content && content->Contains(view);
}

// Keys.

bool CVerticalListContainer::HandleKey(uint32_t action) {
  if (content_ == nullptr) return false;
  switch (action) {
    case kActionUp:
      MoveUp();
      return true;
    case kActionDown:
      MoveDown();
      return true;
    case kActionPageUp:
      PageUp();
      return true;
    case kActionPageDown:
      PageDown();
      return true;
    case kActionHome:
      Focus(RevealFirst());
      return true;
    case kActionEnd:
      Focus(RevealLast());
      return true;
    case kActionRevealEnd:
      if (CRef<CView> found(RevealLast()); found) {
        found->FocusIn();
        found->FocusOut();
      }
      return true;
    default:
      return false;
  }
}

void CVerticalListContainer::MoveUp() {
  CView* current = GetView()->GetCurrentChild();
  if (current == nullptr) return;
  CView* target = content_->FindPreviousFocusable(current->GetPreviousSibling());
  if (target == nullptr) {
    Focus(RevealFirst());
    return;
  }
  CView* viewport = GetContentView();
  if (InContent(target) && target->GetScreenY() < viewport->GetScreenY()) {
    ScrollToItemAnimated(content_, target, viewport, Margin(gScreenScaleY), kScrollVertical,
                         kScrollToStart);
  }
  Focus(target);
}

void CVerticalListContainer::MoveDown() {
  CView* current = GetView()->GetCurrentChild();
  if (current == nullptr) return;
  CView* target = content_->FindNextFocusable(current->GetNextSibling());
  if (target == nullptr) {
    Focus(RevealLast());
    return;
  }
  CView* viewport = GetContentView();
  if (InContent(target) && Bottom(target) > Bottom(viewport)) {
    ScrollToItemAnimated(content_, target, viewport, Margin(gScreenScaleY), kScrollVertical,
                         kScrollToEnd);
  }
  Focus(target);
}

CView* CVerticalListContainer::RevealFirst() {
  CView* content = content_;
  CView* first = content->GetFirstChild();
  while (first != nullptr && !first->IsVisible()) first = first->GetNextSibling();
  if (first == nullptr) return nullptr;
  if (content->GetHeight() > GetContentView()->GetHeight()) {
    ScrollToItemAnimated(content, first, GetContentView(), Margin(gScreenScaleX), kScrollVertical,
                         kScrollToStart);
  }
  return content->FindNextFocusable(first);
}

CView* CVerticalListContainer::RevealLast() {
  CView* content = content_;
  CView* last = content->GetLastChild();
  while (last != nullptr && !last->IsVisible()) last = last->GetPreviousSibling();
  if (last == nullptr) return nullptr;
  if (content->GetHeight() > GetContentView()->GetHeight()) {
    ScrollToItemAnimated(content, last, GetContentView(), Margin(gScreenScaleX), kScrollVertical,
                         kScrollToEnd);
  }
  return content->FindPreviousFocusable(last);
}

void CVerticalListContainer::PageDown() {
  CView* own = GetView();
  CView* content = content_;
  if (content->GetHeight() < own->GetHeight()) return;
  int32_t page = own->GetHeight();
  for (CView* child = content->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
    if (child->GetScreenY() > Bottom(own)) break;
    if (Bottom(child) > Bottom(own)) {
      page = child->GetScreenY() - own->GetScreenY();
      break;
    }
  }
  const int32_t rest = content->GetHeight() + content->GetY() - page;
  if (rest <= 0) return;
  const int32_t distance =
      rest > page ? page : content->GetHeight() + content->GetY() - own->GetHeight();
  if (distance == 0) return;
  content->SetY(content->GetY() - distance);
  FocusFirstShown();
}

void CVerticalListContainer::PageUp() {
  CView* own = GetView();
  CView* content = content_;
  if (content->GetHeight() < own->GetHeight()) return;
  int32_t page = own->GetHeight();
  for (CView* child = content->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
    if (Bottom(child) <= own->GetScreenY()) continue;  // wholly above
    if (child->GetScreenY() >= own->GetScreenY()) break;
    page = own->GetHeight() - (Bottom(child) - own->GetScreenY());
    break;
  }
  int32_t distance = -content->GetY();
  if (distance == 0) return;
  if (distance > page) distance = page;
  content->SetY(content->GetY() + distance);
  FocusFirstShown();
}

void CVerticalListContainer::FocusFirstShown() {
  const CView* own = GetView();
  CView* content = content_;
  for (CView* child = content->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
    if (child->GetScreenY() > own->GetScreenY() && child->GetScreenY() < Bottom(own)) {
      Focus(content->FindNextFocusable(child));
      return;
    }
  }
}

// Notifications.

void CVerticalListContainer::PlaceFocusedChild() {
  CView* focused = gFocusChainView;
  if (focused == nullptr || !InContent(focused)) return;
  CView* viewport = GetContentView();
  const int32_t top = viewport->GetScreenY();
  const int32_t bottom = Bottom(viewport);
  if (focused->GetScreenY() >= top && Bottom(focused) <= bottom) return;
  const bool bottom_inside = Bottom(focused) >= top && Bottom(focused) <= bottom;
  const bool top_above = focused->GetScreenY() < top;
  ScrollToItem(content_, focused, viewport, Margin(gScreenScaleY),
               bottom_inside && top_above ? kScrollToStart : kScrollToEnd);
}

void CVerticalListContainer::OnNotify(uint32_t code) {
  CView* own = GetView();
  switch (code) {
    case kNotifyRelayout: {
      if (CView* parent = own->GetParent()) {
        CRef<CView> held(parent);
        if (CLayout* layout = parent->GetLayout()) layout->ApplyOrder(parent);
        for (CView* view = parent; view != nullptr; view = view->GetParent()) {
          if (view->GetDelegate() != nullptr) {
            view->Notify(kNotifyRelayout);
            break;
          }
        }
      }
      own->Invalidate();
      return;
    }
    case kNotifyUp:
      HandleKey(kActionUp);
      return;
    case kNotifyDown:
      HandleKey(kActionDown);
      return;
    case kNotifyPageUp:
      HandleKey(kActionPageUp);
      return;
    case kNotifyPageDown:
      HandleKey(kActionPageDown);
      return;
    case kNotifyHome:
      HandleKey(kActionHome);
      return;
    case kNotifyEnd:
      HandleKey(kActionEnd);
      return;
    case kNotifyFocusSetByProgram:
      PlaceFocusedChild();
      return;
    case kNotifyFocusIn:
      own->SetCurrentChild(gFocusChainView);
      gFocusChainView = own;
      own->PostNotify(kNotifyFocusIn);
      own->UpdateCurrentMark();
      return;
    case kNotifyFocusOut:
      return;
    default:
      own->PostNotify(code);
      return;
  }
}
