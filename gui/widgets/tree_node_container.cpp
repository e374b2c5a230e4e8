#include "gui/widgets/tree_node_container.h"

#include <algorithm>
#include <cstdlib>

#include "browser/engine/browser_action.h"
#include "gui/framework/application.h"
#include "gui/framework/attribute_list.h"
#include "gui/framework/deferred_update_list.h"
#include "gui/framework/focus_chain.h"
#include "gui/framework/millisecond_clock.h"
#include "gui/framework/notification_code.h"
#include "gui/framework/pointer_dispatcher.h"
#include "gui/framework/screen_scale.h"
#include "gui/framework/setup_value_text.h"
#include "gui/framework/view.h"
#include "gui/framework/view_listener.h"
#include "gui/framework/widget_attribute_keys.h"
#include "gui/render/image_cache.h"
#include "gui/widgets/event_listener.h"
#include "gui/widgets/text_look.h"
#include "gui/widgets/vertical_list_container.h"
#include "include/core/SkCanvas.h"
#include "include/core/SkImage.h"
#include "include/core/SkPaint.h"
#include "include/core/SkPath.h"

const char16_t CTreeNodeContainer::kClassInfo[] = u"CTreeNodeContainer";

namespace {

enum TreeAttributeKey : uint32_t {};

constexpr int32_t kLabelTextSize = 20;
constexpr uint32_t kLabelColour = 0xFFFFFFFF;
// The arrow column answers clicks; the activation zone is the header's right end.
constexpr int32_t kActivateZone = 23;
// The hover icon: its hot zone, its gap from the right edge, and the row it is centred on.
constexpr int32_t kIconZoneLeft = 15;
constexpr int32_t kIconGap = 5;
constexpr int32_t kIconZoneTop = 7;
constexpr int32_t kIconZoneBottom = 21;
constexpr int32_t kHeaderMiddle = 11;
// The mark at the right end: a tick for a marked node, a plus for one a click there activates.
constexpr uint32_t kTickColour = 0xFF1CECFE;
constexpr uint32_t kPlusColour = 0xFF9FA0A0;
constexpr uint32_t kPlusPointedColour = 0xFFFFFFFF;
constexpr float kMarkHalf = 5.0f;
constexpr float kMarkStroke = 2.0f;
// Two clicks on one row within this time are a double click.
constexpr uint64_t kDoubleClickMs = 500;

CTreeNodeContainer* NodeOf(const CView* view) {
  if (view == nullptr || view->GetDelegate() == nullptr) return nullptr;
  CElement* element = view->GetDelegate();
  if (!element->IsKindOf(CTreeNodeContainer::kClassInfo)) return nullptr;
  return static_cast<CTreeNodeContainer*>(element);
}

int32_t Scaled(int32_t value, float factor) { return static_cast<int32_t>(value * factor); }

}  // namespace

bool IsNavigableTreeItem(const CView* view) {
  const CTreeNodeContainer* node = NodeOf(view);
  return node != nullptr && view->GetHeight() != 0 && !node->IsHiddenByState();
}

CTreeNodeContainer::CTreeNodeContainer(CView* parent) : CWidget(parent) {
  SetClassInfo(kClassInfo);
  CView* items = new CView(GetContentView());
  item_view_ = items;
  CRef<CTextElement> label = CRef<CTextElement>::Adopt(new CTextElement(items));
  label_ = label.get();
  label_view_ = label->GetView();
  label->SetTextSize(ScaledTextSize(kLabelTextSize));
  SetTextColor(label.get(), kLabelColour);
  label->GetView()->SetFitWidth(true);
  label->GetView()->SetHeight(kTreeHeaderHeight);
  layout_ = CRef<TREE_LAYOUT>::Adopt(TREE_LAYOUT::Create());
  items->SetLayout(layout_.get());
  // The label came before the layout; it is the first entry all the same.
  layout_->AppendChild(label->GetView());
  layout_->Layout(items);
  GetContentView()->SetClipChildren(true);
}

CTreeNodeContainer::~CTreeNodeContainer() {
  if (measure_call_) measure_call_->Detach();
}

// Structure.

CTreeNodeContainer* CTreeNodeContainer::FindParentNode() const {
  const CView* own = GetView();
  for (CView* view = own != nullptr ? own->GetParent() : nullptr; view != nullptr;
       view = view->GetParent()) {
    if (CTreeNodeContainer* node = NodeOf(view)) return node;
  }
  return nullptr;
}

CVerticalListContainer* CTreeNodeContainer::FindListAncestor() const {
  const CView* own = GetView();
  for (CView* view = own != nullptr ? own->GetParent() : nullptr; view != nullptr;
       view = view->GetParent()) {
    CElement* element = view->GetDelegate();
    if (element != nullptr && element->IsKindOf(CVerticalListContainer::kClassInfo)) {
      return static_cast<CVerticalListContainer*>(element);
    }
  }
  return nullptr;
}

CView* CTreeNodeContainer::FirstItem() const {
  CView* items = item_view_;
  if (items == nullptr) return nullptr;
  CView* first = items->GetFirstChild();
  return first != nullptr ? first->GetNextSibling() : nullptr;
}

namespace {

bool HasOpenItems(const CTreeNodeContainer* node) {
  return node != nullptr && node->IsExpanded() && node->IsExpandable() &&
         !node->IsHiddenByState() && node->GetContainerView() != nullptr &&
         node->GetContainerView()->GetFirstChild() != nullptr &&
         node->GetContainerView()->GetFirstChild()->GetNextSibling() != nullptr;
}

// The last shown item at the bottom of `view`'s open branches.
CView* DeepestLast(CView* view) {
  for (;;) {
    CTreeNodeContainer* node = NodeOf(view);
    if (!HasOpenItems(node)) return view;
    CView* label = node->GetContainerView()->GetFirstChild();
    CView* found = nullptr;
    for (CView* item = node->GetContainerView()->GetLastChild(); item != nullptr && item != label;
         item = item->GetPreviousSibling()) {
      if (IsNavigableTreeItem(item)) {
        found = item;
        break;
      }
    }
    if (found == nullptr) return view;
    view = found;
  }
}

CView* FirstNavigableFrom(CView* view) {
  for (; view != nullptr; view = view->GetNextSibling()) {
    if (IsNavigableTreeItem(view)) return view;
  }
  return nullptr;
}

}  // namespace

CView* CTreeNodeContainer::PreviousItem() const {
  for (CView* view = GetView()->GetPreviousSibling(); view != nullptr;
       view = view->GetPreviousSibling()) {
    if (IsNavigableTreeItem(view)) return DeepestLast(view);
  }
  CTreeNodeContainer* parent = FindParentNode();
  return parent != nullptr ? parent->GetView() : nullptr;
}

CView* CTreeNodeContainer::NextItem() const {
  if (HasOpenItems(this)) {
    if (CView* found = FirstNavigableFrom(FirstItem())) return found;
  }
  for (const CTreeNodeContainer* node = this; node != nullptr; node = node->FindParentNode()) {
    if (CView* found = FirstNavigableFrom(node->GetView()->GetNextSibling())) return found;
  }
  return nullptr;
}

// Expansion.

void CTreeNodeContainer::ShowItems(bool shown) {
  for (CView* item = FirstItem(); item != nullptr; item = item->GetNextSibling()) {
    const CTreeNodeContainer* node = NodeOf(item);
    if (shown && node != nullptr && node->IsHiddenByState()) continue;
    item->SetAcceptsPointer(shown);
    item->SetLayoutIgnored(!shown);
    item->SetVisible(shown);
  }
  expanded_ = shown;
  Remeasure();
  GetView()->Invalidate();
}

void CTreeNodeContainer::Expand() { ShowItems(true); }
void CTreeNodeContainer::Collapse() { ShowItems(false); }

void CTreeNodeContainer::Remeasure() {
  CView* items = item_view_;
  if (items == nullptr) return;
  items->RunLayout();
  OnHeightChanged();
}

void CTreeNodeContainer::Activate() { ReportIfActive(kEventActivated); }

// Binding.

void CTreeNodeContainer::ApplyAttributes(const ATTRIBUTE_NODE* list) {
  CWidget::ApplyAttributes(list);
  CView* label_view = label_view_;
  CView* items = item_view_;
  if (label_view == nullptr || items == nullptr) return;
  for (const ATTRIBUTE_NODE* node = list; node != nullptr && node->key != kAttrEnd;
       node = node->next) {
    switch (node->key) {
      case kAttrAlignment:
        label_view->SetHorizontalAlignment(AttributeValue<uint8_t>(*node));
        break;
      case kAttrVerticalAlignment:
        label_view->SetVerticalAlignment(AttributeValue<uint8_t>(*node));
        break;
      case kAttrFitContent:
        label_view->SetFitContent(AttributeValue<uint8_t>(*node) != 0);
        break;
      case kAttrTextInset:
        label_view->SetX(AttributeValue<int32_t>(*node));
        break;
      case kAttrExpandable:
        expandable_ = AttributeValue<uint8_t>(*node) != 0;
        break;
      case kAttrCollapsedArrow:
        collapsed_arrow_ = AttributeValue<uint16_t>(*node);
        break;
      case kAttrExpandedArrow:
        expanded_arrow_ = AttributeValue<uint16_t>(*node);
        break;
      case kAttrReservedImage:
        reserved_image_ = AttributeValue<uint16_t>(*node);
        break;
      case kAttrHoverIcon:
        hover_icon_ = AttributeValue<uint16_t>(*node);
        break;
      case kAttrHoverIconPointed:
        hover_icon_pointed_ = AttributeValue<uint16_t>(*node);
        break;
      default:
        break;
    }
  }
  label_->SetTypeface(GetTypeface());
  if (GetTextSize() != 0) {
    label_->SetTextSize(static_cast<float>(GetTextSize()));
    label_view->SetHeight(kTreeHeaderHeight);
  }
  // Setting 340 is an orientation elsewhere, with a default of its own; a node without it has
  // no indent.
  const ATTRIBUTE_NODE* indent = FindAttribute(list, kAttrOrientation);
  layout_->SetIndent(indent != nullptr ? Scaled(AttributeValue<int32_t>(*indent), gScreenScaleX)
                                       : 0);
  layout_->SetStartY(Scaled(GetSetting(kAttrExtraLength), gScreenScaleY));
  layout_->SetReserved(Scaled(GetSetting(kAttrLeftMargin), gScreenScaleX));
  layout_->SetSpacing(Scaled(GetSetting(kAttrTopMargin), gScreenScaleY));
  layout_->Layout(items);
  CView* own = GetView();
  if (own->GetFitHeight()) {
    items->SetFitHeight(true);
    if (measure_call_) {
      items->RemoveListener(measure_call_.get());
      measure_call_->Detach();
    }
    measure_call_ = CRef<CDeferredCall<CTreeNodeContainer>>::Adopt(
        CDeferredCall<CTreeNodeContainer>::Create(this, &CTreeNodeContainer::OnHeightChanged));
    items->AddListener(measure_call_.get(), kViewEventLayoutRun);
    OnHeightChanged();
  } else {
    GetContentView()->SetHeight(own->GetHeight());
    items->SetHeight(own->GetHeight());
  }
}

void CTreeNodeContainer::SetValue(const void* value, UINTN size) {
  CWidget::SetValue(value, size);
  if (GetValue().Data() == nullptr || label_view_ == nullptr) return;
  label_->SetText(nullptr);  // the old text goes now
  label_text_ =
      SetupValueToText(GetValue().Data(), GetValue().Size(), GetValueType(), kIntegerDecimal);
  label_->SetText(label_text_.get());
}

void CTreeNodeContainer::SetState(uint32_t state) {
  CWidget::SetState(state);
  CView* own = GetView();
  const bool shown = state == kWidgetNormal && FindParentNode() == nullptr;
  own->SetVisible(shown);
  own->SetAcceptsPointer(shown);
  own->SetLayoutIgnored(!shown);
  hidden_by_state_ = state != kWidgetNormal;
  expanded_ = false;
  if (CView* parent = own->GetParent()) parent->RunLayout();
}

// Geometry.

void CTreeNodeContainer::OnWidthChanged() {
  CWidgetCore::OnWidthChanged();
  FitRowToParent();
}

// An item is placed past its parent's arrow column and indent; it keeps to the parent's right
// edge, so that its mark at the right end stays inside the parent's clip.
void CTreeNodeContainer::OnXChanged() { FitRowToParent(); }

void CTreeNodeContainer::FitRowToParent() {
  CView* own = GetView();
  CView* content = GetContentView();
  if (own == nullptr || content == nullptr) return;
  if (CView* parent = own->GetParent()) {
    content->SetWidth(parent->GetWidth() - std::max(own->GetX(), kTreeArrowColumn));
  }
  if (CView* items = item_view_) items->SetWidth(content->GetWidth());
}

void CTreeNodeContainer::OnHeightChanged() {
  CView* own = GetView();
  CView* content = GetContentView();
  CView* items = item_view_;
  if (own == nullptr || content == nullptr || items == nullptr) return;
  if (items->GetFitHeight()) {
    const int32_t height = layout_->GetContentHeight();
    if (height == last_height_) return;
    last_height_ = height;
    content->SetHeight(height == -1 ? 0 : height);
    items->SetHeight(height == -1 ? 0 : height);
    return;
  }
  CWidgetCore::OnHeightChanged();
  items->SetHeight(content->GetHeight());
}

// Drawing.

void CTreeNodeContainer::DrawImage(SkCanvas* canvas, uint16_t id, float x,
                                   bool centred_right) const {
  const SkBitmap* image = GetCachedImage(GetImage(kRoleNormal).file, id);
  if (image == nullptr || image->drawsNothing()) return;
  const float left = centred_right ? x - static_cast<float>(image->width()) : x;
  const int top = kHeaderMiddle - image->height() / 2;
  canvas->drawImage(image->asImage(), left, static_cast<float>(top));
}

void CTreeNodeContainer::Draw(SkCanvas* canvas) {
  CWidgetCore::Draw(canvas);
  const CView* content = GetContentView();
  if (content == nullptr) return;
  const auto width = static_cast<float>(content->GetWidth());
  if (IsFocused() || IsHovered()) {
    SkPaint paint;
    paint.setColor(IsFocused() ? kTreeFocusedHeader : kTreeHoveredHeader);
    canvas->drawRect(SkRect::MakeWH(width, kTreeHeaderHeight), paint);
  }
  if (IsHovered() && hover_icon_ != 0 && hover_icon_pointed_ != 0) {
    DrawImage(canvas, pointer_over_icon_ ? hover_icon_pointed_ : hover_icon_, width - kIconGap,
              true);
  } else {
    DrawMark(canvas, width);
  }
  if (expandable_) {
    const uint16_t arrow = expanded_ ? expanded_arrow_ : collapsed_arrow_;
    if (arrow != 0) DrawImage(canvas, arrow, 0, false);
  }
}

void CTreeNodeContainer::SetMarked(bool marked) {
  if (marked_ == marked) return;
  marked_ = marked;
  if (CView* own = GetView()) own->Invalidate();
}

void CTreeNodeContainer::DrawMark(SkCanvas* canvas, float right) const {
  const float cx = right - static_cast<float>(kActivateZone) / 2;
  const auto cy = static_cast<float>(kHeaderMiddle);
  SkPaint paint;
  paint.setAntiAlias(true);
  paint.setStyle(SkPaint::kStroke_Style);
  paint.setStrokeWidth(kMarkStroke);
  paint.setStrokeCap(SkPaint::kRound_Cap);
  if (marked_) {
    paint.setColor(kTickColour);
    SkPath tick;
    tick.moveTo(cx - kMarkHalf, cy);
    tick.lineTo(cx - kMarkHalf / 3, cy + kMarkHalf * 2 / 3);
    tick.lineTo(cx + kMarkHalf, cy - kMarkHalf * 2 / 3);
    canvas->drawPath(tick, paint);
    return;
  }
  if (!HasCallback() || (!IsHovered() && !IsFocused())) return;
  paint.setColor(pointer_over_icon_ ? kPlusPointedColour : kPlusColour);
  canvas->drawLine(cx - kMarkHalf, cy, cx + kMarkHalf, cy, paint);
  canvas->drawLine(cx, cy - kMarkHalf, cx, cy + kMarkHalf, paint);
}

// Pointer.

void CTreeNodeContainer::OnPointerDown(const POINTER_EVENT& event) {
  press_ = event;
  dragging_ = false;
  CWidget::OnPointerDown(event);
}

void CTreeNodeContainer::OnPointerDrag(const POINTER_EVENT& event) {
  if (std::abs(event.x - press_.x) > kClickTolerance ||
      std::abs(event.y - press_.y) > kClickTolerance) {
    dragging_ = true;
  }
}

void CTreeNodeContainer::OnPointerUp(const POINTER_EVENT& event) {
  CRef<CTreeNodeContainer> alive(this);
  const bool dropped = dragging_;
  dragging_ = false;
  CWidget::OnPointerUp(event);
  const CView* own = GetView();
  if (!dropped || own == nullptr || !HasCallback()) return;
  // A row let go over itself was not taken anywhere.
  const bool inside =
      event.x >= 0 && event.y >= 0 && event.x < own->GetWidth() && event.y < kTreeHeaderHeight;
  if (inside) return;
  int32_t value = kTreeNodeDropped;
  ReportIfActive(kEventActivated, &value);
}

void CTreeNodeContainer::OnClick(const POINTER_EVENT& event) {
  const int32_t width = GetContentView()->GetWidth();
  if (event.x <= kTreeArrowColumn) {
    if (!expandable_) return;
    if (expanded_) {
      Collapse();
    } else {
      Expand();
    }
    return;
  }
  if (event.y < 1 || event.y > kTreeHeaderHeight || !HasCallback()) return;
  const uint64_t now = NowMilliseconds();
  const bool on_mark = event.x > width - kActivateZone && event.x <= width;
  const bool second = last_click_ms_ != 0 && now - last_click_ms_ <= kDoubleClickMs;
  // A click that activated starts no double click.
  last_click_ms_ = on_mark || second ? 0 : now;
  if (on_mark || second) Activate();
}

void CTreeNodeContainer::OnPointerOver(const POINTER_EVENT& event) {
  if (GetState() != kWidgetNormal) return;
  const int32_t width = GetContentView()->GetWidth();
  const bool over_icon = event.x > width - kIconZoneLeft && event.x <= width - kIconGap &&
                         event.y >= kIconZoneTop && event.y <= kIconZoneBottom;
  const bool changed = over_icon != pointer_over_icon_;
  pointer_over_icon_ = over_icon;
  if (!changed && IsHovered()) return;
  CWidget::OnPointerOver(event);
  if (CView* own = GetView()) own->Invalidate();
}

void CTreeNodeContainer::OnPointerLeave(const POINTER_EVENT& event) {
  if (GetState() != kWidgetNormal) return;
  pointer_over_icon_ = false;
  CWidget::OnPointerLeave(event);
  if (CView* own = GetView()) own->Invalidate();
}

// Focus.

void CTreeNodeContainer::ScrollIntoView(CVerticalListContainer* list, ScrollEdge edge) {
  CView* content = list->GetContainerView();
  CView* viewport = list->GetContentView();
  const CView* own = GetView();
  const int32_t y = content->GetY();
  const int32_t to_y = edge == kScrollToStart ? y - own->GetScreenY() + viewport->GetScreenY()
                                              : y - own->GetScreenY() - kTreeHeaderHeight +
                                                    viewport->GetHeight() + viewport->GetScreenY();
  content->SetY(to_y);
  // A slide of the list's own under way (Home, which aims a margin lower) ends here instead.
  list->RecordScroll(content, y, to_y);
}

void CTreeNodeContainer::OnFocusIn() {
  CRef<CTreeNodeContainer> alive(this);
  CWidget::OnFocusIn();
  CView* own = GetView();
  if (own == nullptr) return;
  // A node that takes the focus is selected: its item hears event 9 with the value 3.
  int32_t selected = kTreeNodeSelected;
  ReportIfActive(kEventActivated, &selected);
  if (GetView() == nullptr) return;
  if (CVerticalListContainer* list = FindListAncestor()) {
    const CView* viewport = list->GetContentView();
    const int32_t viewport_bottom = viewport->GetScreenY() + viewport->GetHeight();
    if (own->GetScreenY() + kTreeHeaderHeight > viewport_bottom) {
      ScrollIntoView(list, kScrollToEnd);
    } else if (own->GetScreenY() < viewport->GetScreenY()) {
      ScrollIntoView(list, kScrollToStart);
    }
  }
  own->Invalidate();
}

void CTreeNodeContainer::OnFocusOut() {
  CWidget::OnFocusOut();
  if (CView* own = GetView()) own->Invalidate();
}

// Keys.

namespace {

void Focus(CView* view) {
  if (view != nullptr) CApplication::GetInstance()->SetFocusView(view);
}

}  // namespace

void CTreeNodeContainer::PageBy(bool up) {
  CVerticalListContainer* list = FindListAncestor();
  if (list == nullptr) return;  // a page is the list's: without one there is none
  CView* content = list->GetContainerView();
  const int32_t page = list->GetContentView()->GetHeight();
  int32_t distance = 0;
  if (up) {
    if (content->GetY() >= 0) return;
    distance = std::min(-content->GetY(), page);
  } else {
    const int32_t hidden = content->GetHeight() + content->GetY() - page;
    if (hidden <= 0) return;
    distance = std::min(hidden, page);
  }
  const int32_t start = content->GetY();
  CRef<CView> current(GetView());
  for (;;) {
    const CTreeNodeContainer* node = NodeOf(current.get());
    CView* next = node == nullptr ? nullptr : (up ? node->PreviousItem() : node->NextItem());
    if (next == nullptr) return;
    current = CRef<CView>(next);
    Focus(next);
    CDeferredUpdateList::GetInstance()->Flush();
    const int32_t moved = up ? content->GetY() - start : start - content->GetY();
    if (moved >= distance) return;
  }
}

bool CTreeNodeContainer::HandleKey(uint32_t action) {
  CRef<CTreeNodeContainer> alive(this);
  switch (action) {
    case kActionLeft:
      if (!expandable_) return CWidget::HandleKey(action);
      Collapse();
      return true;
    case kActionRight:
      if (!expandable_) return CWidget::HandleKey(action);
      Expand();
      return true;
    case kActionUp:
      Focus(PreviousItem());
      return true;
    case kActionDown:
      Focus(NextItem());
      return true;
    case kActionPageUp:
      PageBy(true);
      return true;
    case kActionPageDown:
      PageBy(false);
      return true;
    case kActionNext:
      GetView()->PostNotify(kNotifyNext);
      return true;
    case kActionSelect:
      if (HasCallback()) Activate();
      return true;
    default:
      return false;
  }
}

void CTreeNodeContainer::OnNotify(uint32_t code) {
  CRef<CTreeNodeContainer> alive(this);
  CView* own = GetView();
  if (own == nullptr) return;
  switch (code) {
    case kNotifyRelayout:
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
      return;
    case kNotifyUp:
      HandleKey(kActionUp);
      return;
    case kNotifyDown:
      HandleKey(kActionDown);
      return;
    case kNotifyFocusSetByProgram:
    case kNotifyNext:
      own->PostNotify(code);
      return;
    case kNotifyCollapse:
    case kNotifyExpand: {
      // The first shown node of the list keeps the focus through a collapse or expand of all.
      if (CVerticalListContainer* list = FindListAncestor()) {
        CView* first = list->GetContainerView()->GetFirstChild();
        while (first != nullptr && !first->IsVisible()) first = first->GetNextSibling();
        if (first == own) own->FocusIn();
      }
      if (!expandable_) {
        own->Invalidate();
        return;
      }
      if (code == kNotifyCollapse) {
        Collapse();
      } else {
        Expand();
      }
      own->Invalidate();
      return;
    }
    case kNotifyFocusIn: {
      CView* focused = gFocusChainView;
      CView* items = item_view_;
      if (focused != nullptr && items != nullptr && focused->GetParent() == items) {
        int32_t index = 0;
        for (CView* item = items->GetFirstChild(); item != nullptr && item != focused;
             item = item->GetNextSibling()) {
          ++index;
        }
        layout_->SetCurrentIndex(index);
      }
      own->SetCurrentChild(focused);
      gFocusChainView = own;
      own->PostNotify(kNotifyFocusIn);
      return;
    }
    default:
      return;
  }
}
