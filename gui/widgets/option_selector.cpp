#include "gui/widgets/option_selector.h"

#include <algorithm>

#include "browser/engine/browser_action.h"
#include "gui/framework/application.h"
#include "gui/framework/attribute_list.h"
#include "gui/framework/layout.h"
#include "gui/framework/notification_code.h"
#include "gui/framework/screen_scale.h"
#include "gui/framework/setup_value_text.h"
#include "gui/framework/text_element.h"
#include "gui/framework/view.h"
#include "gui/framework/widget_attribute_keys.h"
#include "gui/widgets/button.h"
#include "gui/widgets/list_box.h"
#include "gui/widgets/option_list.h"
#include "gui/widgets/option_markup.h"
#include "gui/widgets/text_control_keys.h"
#include "gui/widgets/text_look.h"
#include "gui/widgets/timed_refresh.h"

namespace {

constexpr int32_t kDisplayTextSize = 20;
constexpr int32_t kDisplayWidth = 300;
constexpr uint32_t kDisplayTextColor = 0xFF404040;
constexpr uint32_t kSelectorFrameColor = 0xFFFFFFFF;
// The list opens this far below the selector, or this far above it when it drops up.
constexpr int32_t kListGapBelow = 2;
constexpr int32_t kListGapAbove = 6;
// The display and arrow share the width less this many content offsets.
constexpr int32_t kDisplayOffsets = 6;
constexpr int32_t kArrowOffsets = 3;
// The status markup needs exactly this many options; the third carries it.
constexpr size_t kStatusOptionCount = 3;
constexpr size_t kStatusOption = 2;

int32_t ScaledY(int32_t pixels) { return static_cast<int32_t>(pixels * gScreenScaleY); }

// The first view with a delegate from `view` upwards, or null.
CView* DelegateViewFrom(CView* view) {
  while (view != nullptr && view->GetDelegate() == nullptr) view = view->GetParent();
  return view;
}

}  // namespace

COptionSelector::COptionSelector(CView* parent) : CWidget(parent) {
  CView* content = GetContentView();
  content->SetClipChildren(false);
  SetBoxFrameColor(kSelectorFrameColor);
  ShowFrame(true);
  GetView()->SetDrawFill(true);

  CRef<CTextElement> text = CRef<CTextElement>::Adopt(new CTextElement(content));
  text->SetTextSize(ScaledTextSize(kDisplayTextSize));
  text->SetVerticalAlignment(kTextAlignCentre);
  text->SetWrap(false);
  text->SetBreakAtWords(false);
  SetTextColor(text.get(), kDisplayTextColor);
  display_view_ = text->GetView();
  display_view_->SetFitHeight(true);
  display_view_->SetWidth(kDisplayWidth);
  display_view_->SetVerticalAlignment(kAlignCentre);

  arrow_ = CRef<CButton>::Adopt(new CButton(content));
  arrow_->SetCallbackContext(reinterpret_cast<uint64_t>(this));
  arrow_->SetCallback(&COptionSelector::OnArrowEvent);

  list_ = CRef<CListBox>::Adopt(new CListBox(GetView()));
  list_->SetCallbackContext(reinterpret_cast<uint64_t>(this));
  list_->SetCallback(&COptionSelector::OnListEvent);
  CView* list_view = list_->GetView();
  list_view->SendToBack();
  list_view->SetVisible(false);
  list_view->SetFocusable(false);
  list_view->SetAcceptsPointer(false);
  list_view->SetHeight(0);
  GetView()->SetFocusable(true);
}

COptionSelector::~COptionSelector() {
  // A selector that goes while its list is open must not leave live values paused.
  if (popup_open_) gTimedRefreshEnabled = true;
}

CListBox* COptionSelector::GetList() const { return list_.get(); }
CButton* COptionSelector::GetArrowButton() const { return arrow_.get(); }
CTextElement* COptionSelector::GetDisplayText() const { return TextElementOf(display_view_); }

bool COptionSelector::IsActive() const {
  return GetState() == kWidgetNormal && GetView()->IsVisible();
}

// Opening and closing.

void COptionSelector::OpenPopup() {
  CView* view = GetView();
  CView* list_view = list_->GetView();
  list_view->SetPosition(0, view->GetHeight() + ScaledY(kListGapBelow));
  list_view->SetVisible(true);
  list_view->BringToFront();
  list_view->SetFocusable(true);
  list_view->SetAcceptsPointer(true);
  if (CView* holder = DelegateViewFrom(view->GetParent())) holder->BringToFront();
  view->BringToFront();
  PlaceList();
  // The marked line is the current option, and it is in sight.
  list_->ShowSelected();
  popup_open_ = true;
  gTimedRefreshEnabled = false;
}

void COptionSelector::PlaceList() {
  if (!drop_up_) return;
  CView* view = GetView();
  CView* holder = DelegateViewFrom(view->GetParent());
  CView* window = holder != nullptr ? DelegateViewFrom(holder->GetParent()) : nullptr;
  if (window == nullptr) return;
  CView* list_view = list_->GetView();
  const int32_t bottom =
      view->GetScreenY() + view->GetHeight() + ScaledY(kListGapBelow) + list_view->GetHeight();
  // The selector's own y in its parent counts in: the windows' layouts are made for it.
  if (bottom > window->GetScreenY() + window->GetHeight()) {
    list_view->SetY(view->GetY() - list_view->GetHeight() - ScaledY(kListGapAbove));
  }
}

void COptionSelector::ClosePopup() {
  popup_open_ = false;
  CView* list_view = list_->GetView();
  list_view->SetVisible(false);
  list_view->SendToBack();
  list_view->SetFocusable(false);
  list_view->SetAcceptsPointer(false);
  CView* parent = GetView()->GetParent();
  if (parent != nullptr && parent->GetLayout() != nullptr) parent->GetLayout()->ApplyOrder(parent);
  gTimedRefreshEnabled = true;
  if (CView* holder = DelegateViewFrom(parent)) {
    holder->Notify(kNotifyRelayout);
    holder->Notify(kNotifyRedrawRequest);
  }
}

void COptionSelector::OnArrowEvent(uint64_t context, WIDGET_EVENT* event, int32_t* extra) {
  auto* selector = reinterpret_cast<COptionSelector*>(context);
  if (event->code != kEventActivated || !selector->IsActive()) return;
  if (selector->popup_open_) {
    selector->ClosePopup();
    return;
  }
  CApplication::GetInstance()->SetFocusView(selector->GetView());
  selector->OpenPopup();
}

void COptionSelector::OnListEvent(uint64_t context, WIDGET_EVENT* event, int32_t* extra) {
  auto* selector = reinterpret_cast<COptionSelector*>(context);
  if (event->code == kEventCancelled) {
    if (selector->popup_open_) selector->ClosePopup();
    return;
  }
  if (event->code != kEventActivated) return;
  // The item's handler may set a new value or rebuild the page; it gets its own copy.
  CRef<COptionSelector> alive(selector);
  if (selector->popup_open_) selector->ClosePopup();
  int32_t chosen = extra != nullptr ? *extra : 0;
  selector->Report(kEventActivated, &chosen);
}

// Keys and pointer.

bool COptionSelector::HandleKey(uint32_t action) {
  if (popup_open_) {
    if (action == kActionLeft || action == kActionRight) {
      ClosePopup();
      return true;
    }
    CRef<CListBox> list = list_;
    return list->HandleKey(action);
  }
  const bool changes = action == kActionSelect || action == kActionPlus || action == kActionMinus;
  // A grayed-out selector takes the navigation keys only.
  if (changes && GetState() != kWidgetNormal) return true;
  if (action == kActionSelect) {
    OpenPopup();
    return true;
  }
  if (action == kActionPlus || action == kActionMinus) {
    CRef<CListBox> list = list_;
    return list->HandleKey(action);
  }
  return CWidget::HandleKey(action);
}

void COptionSelector::OnClick(const POINTER_EVENT& event) {
  if (!IsActive()) return;
  UpdateAppearance();
  if (popup_open_) {
    ClosePopup();
  } else {
    OpenPopup();
  }
}

void COptionSelector::OnClickElsewhere(const POINTER_EVENT& event) {
  if (!IsActive() || !popup_open_ || event.hit == nullptr) return;
  if (event.hit == arrow_->GetView()) return;
  if (list_->GetView()->Contains(event.hit)) return;
  ClosePopup();
}

void COptionSelector::OnFocusOut() {
  CWidget::OnFocusOut();
  if (popup_open_) ClosePopup();
  UpdateAppearance();
}

// Attributes.

void COptionSelector::ApplyAttributes(const ATTRIBUTE_NODE* list) {
  CWidget::ApplyAttributes(list);
  CView* display = display_view_;
  CTextElement* text = GetDisplayText();
  CView* arrow = arrow_->GetView();
  CView* list_view = list_->GetView();
  for (const ATTRIBUTE_NODE* node = list; node != nullptr && node->key != kAttrEnd;
       node = node->next) {
    switch (node->key) {
      case kAttrTypeface:
        list_->SetTypeface(AttributeValue<EFI_GUID>(*node));
        break;
      case kAttrTextSize:
        list_->SetTextSize(AttributeValue<uint32_t>(*node));
        break;
      case kAttrAlignment:
        text->SetVerticalAlignment(AttributeValue<uint8_t>(*node));
        break;
      case kAttrImageNormal:
        arrow_->SetNormalImage(AttributeValue<EFI_GUID>(*node), 0);
        break;
      case kAttrTextColorDisabled:
        list_->SetRoleTextColor(kRoleDisabled, AttributeValue<uint32_t>(*node));
        break;
      case kAttrImageFocused:
        arrow_->SetFocusedImage(AttributeValue<EFI_GUID>(*node), 0);
        break;
      case kAttrImageHover:
        arrow_->SetHoverImage(AttributeValue<EFI_GUID>(*node), 0);
        break;
      case kAttrTextInset:
        display->SetX(AttributeValue<int32_t>(*node));
        break;
      case kAttrRightInset:
        text->SetRightPadding(AttributeValue<int32_t>(*node));
        break;
      case kAttrFocusable:
        if (const uint8_t focusable = AttributeValue<uint8_t>(*node); focusable != 0) {
          arrow->SetFocusable(focusable != 0);
          list_view->SetFocusable(focusable != 0);
        }
        break;
      case kAttrDropUp:
        drop_up_ = AttributeValue<uint8_t>(*node) != 0;
        break;
      case kAttrArrowHeight:
        arrow->SetHeight(AttributeValue<int32_t>(*node));
        break;
      case kAttrArrowWidth:
        arrow->SetWidth(AttributeValue<int32_t>(*node));
        break;
      default:
        break;
    }
  }
  list_->ApplyListKeys(list);
  if (const EFI_GUID* typeface = GetTypeface()) text->SetTypeface(typeface);
  if (GetTextSize() != 0) text->SetTextSize(static_cast<float>(GetTextSize()));
  if (const uint32_t background = GetBackgroundColor(kRoleNormal); background != 0) {
    display->SetBackgroundColor(background);
  }
  LayOutParts();
  for (int role = 0; role < kWidgetRoles; ++role) {
    saved_text_colors_[role] = GetTextColor(static_cast<WidgetRole>(role));
    saved_fill_colors_[role] = GetFillColor(static_cast<WidgetRole>(role));
  }
}

void COptionSelector::LayOutParts() {
  CView* view = GetView();
  CView* arrow = arrow_->GetView();
  const int32_t ox = view->GetOffsetX();
  const int32_t oy = view->GetOffsetY();
  display_view_->SetWidth(view->GetWidth() - kDisplayOffsets * ox - arrow->GetWidth());
  arrow->SetX(view->GetWidth() - kArrowOffsets * ox - arrow->GetWidth());
  arrow->SetY((view->GetHeight() - arrow->GetHeight()) / 2 - oy);
  CView* list_view = list_->GetView();
  list_view->SetPosition(0, view->GetHeight() + ScaledY(kListGapBelow));
  list_view->SetWidth(view->GetWidth());
  // A list with lines has sized itself to them.
  if (list_->GetLineCount() == 0) list_view->SetHeight(0);
}

void COptionSelector::OnWidthChanged() {
  CWidgetCore::OnWidthChanged();
  if (CView* display = display_view_; display != nullptr && !display->GetFitWidth()) {
    display->SetWidth(GetContentView()->GetWidth());
  }
}

void COptionSelector::OnHeightChanged() {
  CWidgetCore::OnHeightChanged();
  if (CView* display = display_view_; display != nullptr && !display->GetFitHeight()) {
    display->SetHeight(GetContentView()->GetHeight());
  }
}

// Value and options.

void COptionSelector::SetValueType(uint32_t type) {
  CWidget::SetValueType(type);
  list_->SetValueType(type);
}

void COptionSelector::SetControlDataKind(uint32_t kind) {
  CWidget::SetControlDataKind(kind);
  list_->SetControlDataKind(kind);
}

void COptionSelector::SetControlData(std::unique_ptr<CControlData> data) {
  list_->SetControlData(std::move(data));
  ShowValue();
}

void COptionSelector::SetValue(const void* value, UINTN size) {
  CWidget::SetValue(value, size);
  list_->SetValue(value, size);
  ShowValue();
}

void COptionSelector::ShowValue() {
  int16_t index = 0;
  if (GetValueType() == kValueOption && GetValue().Size() >= sizeof(index)) {
    std::copy_n(GetValue().Data(), sizeof(index), reinterpret_cast<uint8_t*>(&index));
  }
  const COptionList* options = list_->GetOptions();
  const OPTION_ENTRY* option = options != nullptr ? options->At(index) : nullptr;
  if (option == nullptr) return;
  CTextElement* text = GetDisplayText();
  text->SetText(nullptr);  // the old text goes now
  display_text_ = options->has_fixed_text ? options->fixed_text : option->text;
  if (GetValueType() == kValueOption && options->Count() == kStatusOptionCount) {
    ApplyStatusMarkup(options->options[kStatusOption].text);
  } else {
    ApplyColourMarkup();
  }
  text->SetText(display_text_.empty() ? nullptr : display_text_.c_str());
  UpdateAppearance();
}

void COptionSelector::ApplyStatusMarkup(std::u16string_view marker) {
  const STATUS_MARKUP markup = ParseOptionMarkup(marker);
  status_look_ = markup.kind == kMarkupStatus;
  if (status_look_) {
    display_text_ = std::u16string(markup.payload);
    for (const WidgetRole role : {kRoleNormal, kRoleFocused, kRoleHover}) {
      SetRoleTextColor(role, markup.colour);
    }
    ShowFrame(false);
    arrow_->SetState(kWidgetHidden);
    return;
  }
  RestoreTextColours();
  ShowFrame(true);
  arrow_->SetState(GetState());
}

void COptionSelector::RestoreTextColours() {
  for (int role = 0; role < kWidgetRoles; ++role) {
    SetRoleTextColor(static_cast<WidgetRole>(role), saved_text_colors_[role]);
  }
}

void COptionSelector::ApplyColourMarkup() {
  COLOUR_MARKUP markup = {};
  if (!ParseColourMarkup(display_text_, &markup)) {
    // The colours of an option shown before go with it.
    if (colour_markup_shown_) {
      RestoreTextColours();
      for (int role = 0; role < kWidgetRoles; ++role) {
        SetRoleFillColor(static_cast<WidgetRole>(role), saved_fill_colors_[role]);
      }
      colour_markup_shown_ = false;
    }
    return;
  }
  colour_markup_shown_ = true;
  display_text_ = std::u16string(markup.label);
  for (const WidgetRole role : {kRoleNormal, kRoleFocused, kRoleHover, kRoleHoverFocused}) {
    SetRoleTextColor(role, markup.text_colour);
  }
  for (const WidgetRole role : {kRoleNormal, kRoleFocused, kRoleHoverFocused}) {
    SetRoleFillColor(role, markup.fill_colour);
  }
}

// State and look.

void COptionSelector::ShowFrame(bool shown) {
  CView* view = GetView();
  if (view->GetDrawShadow() == shown && view->GetDrawFrame() == shown) return;
  view->SetDrawShadow(shown);
  view->SetDrawFrame(shown);
  view->Invalidate();
}

void COptionSelector::SetState(uint32_t state) {
  if (state != kWidgetNormal && popup_open_) ClosePopup();
  CWidget::SetState(state);
  CView* list_view = list_->GetView();
  const bool hidden = state == kWidgetHidden;
  display_view_->SetVisible(!hidden);
  if (hidden) {
    arrow_->GetView()->SetVisible(false);
    list_view->SetVisible(false);
    list_view->SendToBack();
    list_view->SetFocusable(false);
    return;
  }
  UpdateAppearance();
  if (status_look_) {
    ShowFrame(false);
    arrow_->SetState(kWidgetHidden);
  } else {
    arrow_->SetState(state);
    ShowFrame(true);
  }
  GetView()->Invalidate();
}

void COptionSelector::UpdateAppearance() {
  WidgetRole border = kRoleNormal;
  uint32_t text_color = GetTextColor(kRoleNormal);
  if (GetState() == kWidgetDisabled && GetTextColor(kRoleDisabled) != 0) {
    border = kRoleDisabled;
    text_color = GetTextColor(kRoleDisabled);
  } else if (IsHovered() && GetTextColor(kRoleHover) != 0) {
    border = IsFocused() ? kRoleHoverFocused : kRoleHover;
    const uint32_t hover_focused = GetTextColor(kRoleHoverFocused);
    text_color = IsFocused() && hover_focused != 0 ? hover_focused : GetTextColor(kRoleHover);
  } else if (IsFocused() && GetTextColor(kRoleFocused) != 0) {
    border = kRoleFocused;
    text_color = GetTextColor(kRoleFocused);
  }
  SetTextColor(GetDisplayText(), text_color);
  bool changed = false;
  if (const uint32_t frame = GetBorderColor(border); frame != 0 && frame != GetBoxFrameColor()) {
    SetBoxFrameColor(frame);
    changed = true;
  }
  if (const uint32_t fill = GetFillColor(border); fill != 0 && fill != GetBoxFillColor()) {
    SetBoxFillColor(fill);
    changed = true;
  }
  if (changed) GetView()->Invalidate();
}
