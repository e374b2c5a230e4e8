/*
 * Turns a click, or a call of Activate, into one call of the listener with the line's index. A
 * list line gets its listener from SetListener, and until then Activate does nothing. A standalone
 * line listens to itself and reports through FireActivate, which ignores the index.
 */
#include "gui/widgets/list_item_label.h"

#include "browser/engine/browser_action.h"
#include "gui/framework/view.h"

CListItemLabel::CListItemLabel(CView* parent, int32_t width, Kind kind)
    : CLabel(parent), kind_(kind) {
  CView* view = GetView();
  view->SetPosition(0, 0);
  view->SetWidth(width);
  view->SetHeight(0);
  SetContentOffset(0, 0);
  if (CTextElement* text = GetTextElement()) {
    text->SetBreakAtWords(false);
    text->SetPadding(kListItemPadding, text->GetPaddingY());
    SetTextColor(text, kListItemTextColor);
  }
  view->SetHasDrawing(false);
  view->SetAcceptsPointer(true);
  view->SetFocusable(true);
  if (kind_ == Kind::kStandalone) {
    listener_ = CRef<CEventListener>::Adopt(
        new CEventListenerFor<CListItemLabel, &CListItemLabel::FireActivate>(this));
  }
}

void CListItemLabel::SetListener(CEventListener* listener, int32_t index) {
  listener_ = CRef<CEventListener>(listener);
  index_ = index;
}

void CListItemLabel::FireActivate(int32_t unused) { ReportIfActive(kEventActivated); }

void CListItemLabel::Activate() {
  // The handler may rebuild the list; the listener and this line stay until it returns.
  CRef<CEventListener> listener = listener_;
  CRef<CListItemLabel> alive(this);
  if (listener.get() != nullptr) listener->Invoke(index_);
}

// The constructor leaves the line's view at height 0; from here the text view fits its own height
// and takes the parent's width.
void CListItemLabel::ApplyAttributes(const ATTRIBUTE_NODE* list) {
  CLabel::ApplyAttributes(list);
  CView* text = GetTextView();
  if (text == nullptr) return;
  text->SetFitHeight(true);
  if (CView* parent = GetView()->GetParent()) text->SetWidth(parent->GetWidth());
}

bool CListItemLabel::HandleKey(uint32_t action) {
  if (kind_ == Kind::kStandalone) {
    if (action == kActionNext) return false;
    // A disabled line takes the navigation keys only.
    if (action == kActionSelect && GetState() == kWidgetNormal) {
      Activate();
      return true;
    }
  }
  return CWidget::HandleKey(action);
}

void CListItemLabel::OnFocusIn() {
  // A list line only sets its flag and redraws for the highlight; it skips the base class's focus
  // handling, which a standalone line needs.
  if (kind_ == Kind::kListLine) {
    SetFocusedFlag(true);
    UpdateAppearance();
  } else {
    CLabel::OnFocusIn();
  }
}
