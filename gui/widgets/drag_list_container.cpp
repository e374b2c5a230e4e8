/*
 * Builds a scroll view and a list view inside the content view, then keeps the child views, the
 * focus list and the item tags in one order. The attributes pick the axis, and with it the resize
 * handler that carries the layout's extent over to the views. A pointer release turns positions
 * into child order, that into focus order, and that into the reported tags. Keys and notifications
 * come down to two moves, to a neighbour or to an end of the list. SetValue tags children that
 * already exist, so the items must be added before the value is set.
 */
#include "gui/widgets/drag_list_container.h"

#include <cstring>

#include "browser/engine/browser_action.h"
#include "gui/framework/application.h"
#include "gui/framework/focus_chain.h"
#include "gui/framework/line_navigation.h"
#include "gui/framework/notification_code.h"
#include "gui/framework/screen_scale.h"
#include "gui/framework/view.h"
#include "gui/framework/view_listener.h"
#include "gui/framework/widget_attribute_keys.h"

namespace {

// The focus-list queries for the first and the last enabled entry.
constexpr uint32_t kQueryLastEnabled = 5;
constexpr uint32_t kQueryFirstEnabled = 6;

// The cast cuts toward zero, so 5 at a factor of 1.5 gives 7, not 8.
int32_t Scaled(int32_t value, float factor) { return static_cast<int32_t>(value * factor); }

// Takes null on either side and answers false, so callers can pass the list view without testing
// it first.
bool Contains(const CView* ancestor, const CView* view) {
  return ancestor != nullptr && view != nullptr && ancestor->Contains(view);
}

}  // namespace

CDragListContainer::CDragListContainer(CView* parent) : CWidget(parent) {
  // The local reference is released at the end of the constructor; scroll_ is a plain pointer and
  // keeps nothing alive.
  CRef<CListScrollView> scroll =
      CRef<CListScrollView>::Adopt(new CListScrollView(GetContentView(), kScrollModeBoth));
  scroll_ = scroll.get();
  scroll_view_ = scroll->GetView();
  CView* list = new CView(scroll->GetView());
  list_view_ = list;
  scroll->SetContent(list);
  layout_ = CRef<CDragListLayout>::Adopt(CDragListLayout::Create());
  list->SetLayout(layout_.get());
}

CDragListContainer::~CDragListContainer() {
  // The call was created with a plain pointer to this container and handed to the list view as a
  // listener, so it is cut off before the container goes.
  if (size_call_) size_call_->Detach();
}

void CDragListContainer::SetValue(const void* value, UINTN size) {
  CWidget::SetValue(value, size);
  // The base class has stored the value by now; the checks and the copy work on what it stored,
  // not on the argument.
  if (GetValue().Size() < sizeof(ITEM_ORDER_RECORD)) return;
  ITEM_ORDER_RECORD record;
  std::memcpy(&record, GetValue().Data(), sizeof(record));
  if (record.kind != kItemOrderKind || record.indexes == nullptr) return;
  // Keeps the count the owner named, even when fewer children exist: with a count of 5 and three
  // children, three get tags and Drop still reports 5 indexes.
  value_count_ = record.count;
  CView* child = static_cast<CView*>(list_view_) != nullptr ? list_view_->GetFirstChild() : nullptr;
  for (uint8_t i = 0; i < record.count && child != nullptr; ++i, child = child->GetNextSibling()) {
    child->SetTag(record.indexes[i]);
  }
}

void CDragListContainer::ApplyAttributes(const ATTRIBUTE_NODE* list) {
  CWidget::ApplyAttributes(list);
  CView* own = GetView();
  CView* content = GetContentView();
  CView* scroll = scroll_view_;
  CView* items = list_view_;
  // Added across the list's axis: to the width of a vertical list, to the height of a horizontal
  // one.
  const int32_t extra = GetSetting(kAttrExtraLength);
  // Stays null for any other orientation, in which case no listener is set up and the sizes are
  // left alone.
  CDeferredCall<CDragListContainer>::Operation resize = nullptr;
  if (Orientation() == kDragListOrientationVertical) {
    layout_->SetAxis(kDragListVertical);
    layout_->SetMargin(Scaled(GetSetting(kAttrLayoutStart), gScreenScaleY));
    layout_->SetSpacing(Scaled(GetSetting(kAttrLayoutSpacing), gScreenScaleY));
    for (CView* view : {content, scroll, items}) view->SetHeight(own->GetHeight());
    for (CView* view : {content, items, scroll}) view->SetWidth(own->GetWidth() + extra);
    resize = &CDragListContainer::OnHeightChanged;
  } else if (Orientation() == kDragListOrientationHorizontal) {
    layout_->SetAxis(kDragListHorizontal);
    layout_->SetMargin(Scaled(GetSetting(kAttrLayoutStart), gScreenScaleX));
    layout_->SetSpacing(Scaled(GetSetting(kAttrLayoutSpacing), gScreenScaleX));
    for (CView* view : {content, scroll, items}) {
      view->SetHeight(own->GetHeight() + extra);
      view->SetWidth(own->GetWidth());
    }
    resize = &CDragListContainer::OnWidthChanged;
  }
  if (resize != nullptr) {
    // Applying attributes again may change the axis. The old call is taken off the list view
    // first, or both resize handlers would answer its layout runs.
    if (size_call_) {
      items->RemoveListener(size_call_.get());
      size_call_->Detach();
    }
    size_call_ = CRef<CDeferredCall<CDragListContainer>>::Adopt(
        CDeferredCall<CDragListContainer>::Create(this, resize));
    items->AddListener(size_call_.get(), kViewEventLayoutRun);
    (this->*resize)();
  }
  // Comes after the axis, margin and spacing are set, since the layout reads all three. If no
  // layout has run before, the direct resize call above still saw an extent of -1.
  layout_->Layout(items);
}

void CDragListContainer::OnWidthChanged() {
  CWidgetCore::OnWidthChanged();
  if (Orientation() != kDragListOrientationHorizontal || !layout_) return;
  int32_t width = layout_->GetContentWidth();
  // An unchanged extent ends the call here, so repeated layout runs don't set the same widths
  // again.
  if (width == last_content_width_) return;
  last_content_width_ = width;
  if (width == -1) {
    GetContentView()->SetWidth(0);
    width = 0;
  }
  if (CView* items = list_view_) items->SetWidth(width);
  if (CView* scroll = scroll_view_) scroll->SetWidth(GetContentView()->GetWidth());
}

void CDragListContainer::OnHeightChanged() {
  CWidgetCore::OnHeightChanged();
  if (Orientation() != kDragListOrientationVertical || !layout_) return;
  int32_t height = layout_->GetContentHeight();
  // Guards the list view's height only. The scroll view below follows the content view's height on
  // each call, because that height can change while the extent stays the same.
  if (height != last_content_height_) {
    last_content_height_ = height;
    if (height == -1) {
      GetContentView()->SetHeight(0);
      height = 0;
    }
    if (CView* items = list_view_) items->SetHeight(height);
  }
  if (CView* scroll = scroll_view_) scroll->SetHeight(GetContentView()->GetHeight());
}

void CDragListContainer::ResetScroll() {
  CView* items = list_view_;
  if (items == nullptr) return;
  // Places the items before the list view itself goes back to the origin, so both the order along
  // the axis and the scroll offset start afresh.
  layout_->Layout(items);
  items->SetPosition(0, 0);
}

// The drop.

void CDragListContainer::OnPointerUp(const POINTER_EVENT& event) {
  CWidget::OnPointerUp(event);
  Drop();
}

// Runs on each pointer release, so a plain click reports the unchanged order too. The order comes
// from the children's positions, which makes it independent of how many exchanges the drag went
// through.
void CDragListContainer::Drop() {
  CView* items = list_view_;
  if (items == nullptr || items->GetFirstChild() == nullptr) return;
  // The callback at the end may drop the last outside reference to the container; this one holds
  // it until the function returns.
  CRef<CDragListContainer> keep(this);
  layout_->DropTracked();
  // A separate vector, so relinking the children below can't disturb the walk. With A, B, C at 40,
  // 0 and 80 it holds B, A, C, and bringing them to the front in turn gives A C B, then C B A,
  // then B A C.
  const std::vector<CView*> order = layout_->ComputeOrder(items);
  // Bringing each child to the front in turn leaves them in the new order.
  for (CView* child : order) items->BringChildToFront(child);
  ReorderFocusList(order.data(), static_cast<uint32_t>(order.size()));
  tags_.clear();
  for (const CView* child : order) tags_.push_back(static_cast<uint16_t>(child->GetTag()));
  // Without a callback context the children, the focus list and tags_ are still in the new order;
  // just the report is left out.
  if (GetCallbackContext() == kInvalidContext) return;
  // The callback reads as many 16-bit indexes as the value named, whatever is present.
  std::vector<uint16_t> reported = tags_;
  // Pads and never shortens: three children with tags 2, 0, 1 and a count of 5 give 2, 0, 1, 0, 0.
  // The padding goes into a copy, so tags_ keeps one entry per child.
  if (reported.size() < value_count_) reported.resize(value_count_, 0);
  Report(kEventActivated, reinterpret_cast<int32_t*>(reported.data()));
}

// Keys.

int32_t CDragListContainer::KeyMargin() const {
  return Scaled(GetSetting(kAttrLayoutSpacing), Vertical() ? gScreenScaleY : gScreenScaleX);
}

// Looks for the next focusable view in the given direction, scrolls if it lies past the edge being
// moved toward, then gives it the focus. It returns true even when there is nothing to move to, so
// the key counts as handled.
bool CDragListContainer::MoveFocus(bool forward) {
  CView* own = GetView();
  CView* items = list_view_;
  CView* content = GetContentView();
  CView* current = own->GetCurrentChild();
  CView* found = nullptr;
  // Without a focused item the search starts at the list's far end.
  if (current != nullptr) {
    CView* start = forward ? current->GetNextSibling() : current->GetPreviousSibling();
    found = forward ? own->FindNextFocusable(start) : own->FindPreviousFocusable(start);
  } else if (items != nullptr) {
    // Forward begins at the first child and backward at the last, so the first key press lands on
    // the item nearest that end.
    found = forward ? own->FindNextFocusable(items->GetFirstChild())
                    : own->FindPreviousFocusable(items->GetLastChild());
  }
  // At the end of the list the key becomes a notification, down or up whichever way the list runs,
  // so that the focus can go on outside it.
  if (found == nullptr) {
    own->PostNotify(forward ? kNotifyDown : kNotifyUp);
    return true;
  }
  // The search covers the whole widget, so the view found may lie outside the list view; such a
  // view gets the focus without scrolling.
  if (Contains(items, found)) {
    const ScrollAxis axis = Vertical() ? kScrollVertical : kScrollHorizontal;
    const bool vertical = Vertical();
    const int32_t at = vertical ? found->GetScreenY() : found->GetScreenX();
    const int32_t length = vertical ? found->GetHeight() : found->GetWidth();
    const int32_t view_at = vertical ? content->GetScreenY() : content->GetScreenX();
    const int32_t view_length = vertical ? content->GetHeight() : content->GetWidth();
    // Compared in screen coordinates, as the item and the content view have different parents.
    // With the content view from 100 to 300, an item at 280 of length 40 ends at 320, so a forward
    // move scrolls it to the end; one ending at 300 stays put.
    if (!forward && at < view_at) {
      ScrollToItemAnimated(items, found, content, KeyMargin(), axis, kScrollToStart);
    } else if (forward && at + length > view_at + view_length) {
      ScrollToItemAnimated(items, found, content, KeyMargin(), axis, kScrollToEnd);
    }
  }
  CApplication::GetInstance()->SetFocusView(found);
  return true;
}

bool CDragListContainer::FocusEnd(bool last) {
  CView* found = nullptr;
  QueryFocusList(last ? kQueryLastEnabled : kQueryFirstEnabled, &found);
  // False when no entry is enabled, and neither the focus nor the scroll position has changed
  // then.
  if (found == nullptr) return false;
  CApplication::GetInstance()->SetFocusView(found);
  CView* items = list_view_;
  CView* content = GetContentView();
  const ScrollAxis axis = Vertical() ? kScrollVertical : kScrollHorizontal;
  const int32_t margin = Scaled(GetSetting(kAttrLayoutSpacing), gScreenScaleX);
  const bool vertical = Vertical();
  if (!last) {
    // Scrolls to the first child rather than to the focused one, so disabled items ahead of the
    // first enabled entry come into view as well.
    CView* first = items->GetFirstChild();
    if (first != nullptr && (vertical ? first->GetScreenY() < content->GetScreenY()
                                      : first->GetScreenX() < content->GetScreenX())) {
      ScrollToItemAnimated(items, first, content, margin, axis, kScrollToStart);
    }
  } else if (Contains(items, found)) {
    const int32_t end = vertical ? found->GetScreenY() + found->GetHeight()
                                 : found->GetScreenX() + found->GetWidth();
    const int32_t view_end = vertical ? content->GetScreenY() + content->GetHeight()
                                      : content->GetScreenX() + content->GetWidth();
    if (end > view_end) ScrollToItemAnimated(items, found, content, margin, axis, kScrollToEnd);
  }
  return true;
}

// StepLineFocus decides which actions step and which jump to an end; this class supplies the two
// moves.
bool CDragListContainer::HandleKey(uint32_t action) {
  return StepLineFocus(
      action, [this](bool forward) { return MoveFocus(forward); },
      [this](bool last) { return FocusEnd(last); });
}

void CDragListContainer::OnNotify(uint32_t code) {
  CView* own = GetView();
  const bool vertical = Vertical();
  switch (code) {
    case kNotifyLeft:
    case kNotifyRight:
      // A vertical list has no use for left and right, so they are passed on below. Otherwise they
      // are used up here, whatever HandleKey answers.
      if (Orientation() != kDragListOrientationVertical) {
        HandleKey(code == kNotifyLeft ? kActionLeft : kActionRight);
        return;
      }
      break;
    case kNotifyUp:
    case kNotifyDown:
    case kNotifyPageUp:
    case kNotifyPageDown:
    case kNotifyHome:
    case kNotifyEnd: {
      // A list that isn't vertical passes these on, including the up and down that its own
      // MoveFocus posts at the ends.
      if (!vertical) break;
      static constexpr uint32_t kActions[][2] = {
          {kNotifyUp, kActionUp},         {kNotifyDown, kActionDown},
          {kNotifyPageUp, kActionPageUp}, {kNotifyPageDown, kActionPageDown},
          {kNotifyHome, kActionHome},     {kNotifyEnd, kActionEnd},
      };
      for (const auto& entry : kActions) {
        if (entry[0] == code) HandleKey(entry[1]);
      }
      return;
    }
    case kNotifyFocusIn:
      // gFocusChainView holds the view the notification came up from. It is recorded as the
      // current child before being replaced by this view, which the next level up then records in
      // turn; swapped, the two lines would make the view its own current child.
      own->SetCurrentChild(gFocusChainView);
      gFocusChainView = own;
      own->PostNotify(code);
      own->UpdateCurrentMark();
      return;
    // Ends here and is not posted further, unlike the codes that reach the bottom.
    case kNotifyFocusOut:
      return;
    default:
      break;
  }
  own->PostNotify(code);
}
