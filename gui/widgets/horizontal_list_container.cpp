#include "gui/widgets/horizontal_list_container.h"

#include "browser/engine/browser_action.h"
#include "gui/framework/application.h"
#include "gui/framework/attribute_list.h"
#include "gui/framework/focus_chain.h"
#include "gui/framework/line_navigation.h"
#include "gui/framework/notification_code.h"
#include "gui/framework/screen_scale.h"
#include "gui/framework/view.h"
#include "gui/framework/widget_attribute_keys.h"

const char16_t CHorizontalListContainer::kClassInfo[] = u"CHorizontalListContainer";

namespace {

// The focus-list queries for the first and the last enabled focusable view.
constexpr uint32_t kQueryLastEnabled = 5;
constexpr uint32_t kQueryFirstEnabled = 6;

int32_t Right(const CView* view) { return view->GetScreenX() + view->GetWidth(); }

}  // namespace

CHorizontalListContainer::CHorizontalListContainer(CView* parent) : CWidget(parent) {
  SetClassInfo(kClassInfo);
  CRef<CListScrollView> scroll =
      CRef<CListScrollView>::Adopt(new CListScrollView(GetContentView(), kScrollModeBoth));
  scroll_view_ = scroll->GetView();
  CView* row = new CView(scroll->GetView());
  row->SetFitContent(true);
  row->SetFitWidth(true);
  row_view_ = row;
  layout_ = CRef<CBoxLayout>::Adopt(CBoxLayout::Create(false, 0, 0));
  row->SetLayout(layout_.get());
  scroll->SetContent(row);
  OnWidthChanged();
  OnHeightChanged();
}

void CHorizontalListContainer::ApplyAttributes(const ATTRIBUTE_NODE* list) {
  CWidget::ApplyAttributes(list);
  if (const ATTRIBUTE_NODE* node = FindAttribute(list, kAttrActivateFocusedChild)) {
    activate_on_focus_ = AttributeValue<uint8_t>(*node) != 0;
  }
  if (const ATTRIBUTE_NODE* node = FindAttribute(list, kAttrStopAtEnds)) {
    stop_at_ends_ = AttributeValue<uint8_t>(*node) != 0;
  }
  layout_->SetStart(static_cast<int32_t>(GetSetting(kAttrLayoutStart) * gScreenScaleX));
  layout_->SetSpacing(static_cast<int32_t>(GetSetting(kAttrLayoutSpacing) * gScreenScaleX));
  if (CView* row = row_view_) layout_->Layout(row);
}

void CHorizontalListContainer::OnWidthChanged() {
  CWidgetCore::OnWidthChanged();
  FitInnerWidth(row_view_, scroll_view_);
}

void CHorizontalListContainer::OnHeightChanged() {
  CWidgetCore::OnHeightChanged();
  FitInnerHeight(row_view_, scroll_view_);
}

bool CHorizontalListContainer::InRow(const CView* view) const {
  const CView* row = row_view_;
  return row != nullptr && view != row && row->Contains(view);
}

bool CHorizontalListContainer::LeftOfViewport(const CView* view) const {
  return view->GetScreenX() < GetContentView()->GetScreenX();
}

bool CHorizontalListContainer::RightOfViewport(const CView* view) const {
  return Right(view) > Right(GetContentView());
}

void CHorizontalListContainer::Reveal(CView* child, ScrollEdge edge) {
  const auto margin = static_cast<int32_t>(GetSetting(kAttrLayoutSpacing) * gScreenScaleX);
  ScrollToItemAnimated(row_view_, child, GetContentView(), margin, kScrollHorizontal, edge);
}

bool CHorizontalListContainer::MoveFocus(bool forwards) {
  CView* row = row_view_;
  if (row == nullptr) return false;
  // Without a focused child the search starts at the row's near end.
  CView* current = GetView()->GetCurrentChild();
  CView* start = current == nullptr
                     ? (forwards ? row->GetFirstChild() : row->GetLastChild())
                     : (forwards ? current->GetNextSibling() : current->GetPreviousSibling());
  CView* found = forwards ? row->FindNextFocusable(start) : row->FindPreviousFocusable(start);
  bool wrapped = false;
  if (found == nullptr) {
    if (stop_at_ends_) {
      if (!forwards) GetView()->PostNotify(kNotifyLeft);
      return false;
    }
    // One round at most: from the other end of the row of the focused child.
    const CView* siblings = current != nullptr ? current->GetParent() : row;
    if (siblings == nullptr) return false;
    CView* end = forwards ? siblings->GetFirstChild() : siblings->GetLastChild();
    found = forwards ? row->FindNextFocusable(end) : row->FindPreviousFocusable(end);
    if (found == nullptr) return false;
    wrapped = true;
  }
  if (InRow(found)) {
    // Moving on, the child is brought in at the side it comes from; after a wrap, the row
    // turns back to show it.
    const bool toward_end = forwards != wrapped;
    if (toward_end && RightOfViewport(found)) Reveal(found, kScrollToEnd);
    if (!toward_end && LeftOfViewport(found)) Reveal(found, kScrollToStart);
  }
  CRef<CHorizontalListContainer> alive(this);
  CRef<CView> held(found);
  CApplication::GetInstance()->SetFocusView(found);
  if (activate_on_focus_ && found->GetDelegate() != nullptr) found->HandleKey(kActionSelect);
  return true;
}

bool CHorizontalListContainer::FocusEnd(bool last) {
  CView* found = nullptr;
  QueryFocusList(last ? kQueryLastEnabled : kQueryFirstEnabled, &found);
  if (found == nullptr) return false;
  CRef<CView> held(found);
  CApplication::GetInstance()->SetFocusView(found);
  CView* row = row_view_;
  if (row == nullptr) return true;
  if (last) {
    if (InRow(found) && RightOfViewport(found)) Reveal(found, kScrollToEnd);
  } else if (CView* first = row->GetFirstChild(); first != nullptr && LeftOfViewport(first)) {
    Reveal(first, kScrollToStart);
  }
  return true;
}

bool CHorizontalListContainer::HandleKey(uint32_t action) {
  return StepLineFocus(
      action, [this](bool forward) { return MoveFocus(forward); },
      [this](bool last) { return FocusEnd(last); });
}

void CHorizontalListContainer::OnNotify(uint32_t code) {
  CView* own = GetView();
  switch (code) {
    case kNotifyLeft:
      HandleKey(kActionLeft);
      return;
    case kNotifyRight:
      HandleKey(kActionRight);
      return;
    case kNotifyFocusIn:
      own->SetCurrentChild(gFocusChainView);
      gFocusChainView = own;
      own->PostNotify(kNotifyFocusIn);
      own->UpdateCurrentMark();
      return;
    default:
      own->PostNotify(code);
      return;
  }
}
