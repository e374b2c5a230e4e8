/*
 * Builds a list row from a picture view that holds the label, a state icon and an action icon at
 * the right end, and turns keys and pointer input into reports. ApplyAttributes stores the
 * settings, SetValue makes the text and lays the views out from them, and UpdateAppearance picks
 * one look from state, hover, focus and mark. The input handlers update the flags first and redraw
 * afterwards. Where a report is made, the handler holds a reference to the button, because the
 * receiver may let go of it.
 */
#include "gui/widgets/item_button.h"

#include "browser/engine/browser_action.h"
#include "gui/framework/attribute_list.h"
#include "gui/framework/screen_scale.h"
#include "gui/framework/setup_value_text.h"
#include "gui/framework/view.h"
#include "gui/framework/widget_attribute_keys.h"
#include "gui/widgets/text_look.h"

namespace {

enum ItemButtonAttributeKey : uint32_t {};

constexpr int32_t kLabelTextSize = 20;
constexpr uint32_t kLabelColour = 0xFF404040;
constexpr int32_t kDefaultLabelWidth = 200;
constexpr int32_t kActionIconSize = 10;
constexpr int32_t kActionIconGap = 5;
// The action icon's hot zone: from 15 to 5 pixels inside the right edge, and from 5 above the
// middle to 10 below it.
constexpr int32_t kActionHotLeft = 15;
constexpr int32_t kActionHotAbove = 5;
constexpr int32_t kActionHotBelow = 10;
// Icon and picture side by side: the first at x 2, the second 5 pixels after it.
constexpr int32_t kFirstX = 2;
constexpr int32_t kBetween = 5;
// The 2 pixels before the first view, the 5 between the two, and 2 left over after the second.
constexpr int32_t kIconExtraWidth = 9;
// A row that is only marked shows the focused background this faintly.
constexpr uint32_t kMarkedAlpha = 0x14000000;
constexpr uint32_t kRgbMask = 0x00FFFFFF;
constexpr uint8_t kMarkedPictureAlpha = 100;

bool Flag(const ATTRIBUTE_NODE& node) { return AttributeValue<uint8_t>(node) != 0; }

}  // namespace

CItemButton::CItemButton(CView* parent) : CWidget(parent), label_width_(kDefaultLabelWidth) {
  CView* content = GetContentView();
  CView* picture = new CView(content);
  picture_view_ = picture;
  CRef<CTextElement> label = CRef<CTextElement>::Adopt(new CTextElement(picture));
  label_ = label.get();
  label_view_ = label->GetView();
  label->SetTextSize(ScaledTextSize(kLabelTextSize));
  SetTextColor(label.get(), kLabelColour);
  label->GetView()->SetFitContent(true);
  label->GetView()->SetFitHeight(true);
  icon_view_ = new CView(content);
  action_icon_view_ = new CView(content);
  picture_alpha_ = picture->GetAlpha();
  // Activate goes through this listener, which passes its value on to Fire.
  listener_ =
      CRef<CEventListener>::Adopt(new CEventListenerFor<CItemButton, &CItemButton::Fire>(this));
  SetFocusable(true);
}

// The event carries the address of this parameter, so a receiver can read the value only until
// Fire returns.
void CItemButton::Fire(int32_t value) { ReportIfActive(kEventActivated, &value); }

void CItemButton::Activate() {
  // Both references last to the end of the call, so neither the button nor the listener can go
  // away while the report runs. The view is tested afterwards because the receiver may have taken
  // it from the button.
  CRef<CItemButton> alive(this);
  CRef<CEventListener> listener = listener_;
  listener->Invoke(kItemButtonOpen);
  if (GetView() != nullptr) UpdateAppearance();
}

// Binding.

void CItemButton::ApplyAttributes(const ATTRIBUTE_NODE* list) {
  CWidget::ApplyAttributes(list);
  CView* own = GetView();
  CView* label_view = label_view_;
  CView* picture = picture_view_;
  CView* icon = icon_view_;
  CView* action = action_icon_view_;
  for (const ATTRIBUTE_NODE* node = list; node != nullptr && node->key != kAttrEnd;
       node = node->next) {
    switch (node->key) {
      case kAttrAlignment:
        label_view->SetHorizontalAlignment(AttributeValue<uint8_t>(*node));
        break;
      case kAttrVerticalAlignment:
        label_view->SetVerticalAlignment(AttributeValue<uint8_t>(*node));
        break;
      case kAttrFitHeight:
        label_view->SetFitHeight(Flag(*node));
        break;
      case kAttrFitContent:
        label_view->SetFitContent(Flag(*node));
        break;
      case kAttrTextInset:
        label_view->SetX(AttributeValue<int32_t>(*node));
        break;
      case kAttrPaneFitContent:
        picture->SetFitContent(Flag(*node));
        break;
      // One number serves for both sides, so the state icon is square.
      case kAttrIconSize:
        icon->SetWidth(AttributeValue<int32_t>(*node));
        icon->SetHeight(AttributeValue<int32_t>(*node));
        break;
      case kAttrMaximumTextWidth:
        label_width_ = AttributeValue<int32_t>(*node);
        own->SetWidth(label_width_);
        break;
      case kAttrIconLayout:
        layout_mode_ = AttributeValue<uint8_t>(*node);
        break;
      case kAttrOptionByte:
        option_byte_ = AttributeValue<uint8_t>(*node);
        break;
      case kAttrFocusedTextBackground:
        focused_label_background_ = AttributeValue<uint32_t>(*node);
        break;
      case kAttrActionIcon:
        action_icon_ = AttributeValue<uint16_t>(*node);
        break;
      case kAttrActionIconPointed:
        action_icon_pointed_ = AttributeValue<uint16_t>(*node);
        action->SetWidth(kActionIconSize);
        action->SetHeight(kActionIconSize);
        break;
      default:
        break;
    }
  }
  // Both images are needed: with only one of the two ids given, ShowActionIcon never shows the
  // icon.
  action_icon_enabled_ = action_icon_ != 0 && action_icon_pointed_ != 0;
  for (WidgetRole role : {kRoleHover, kRoleDisabled, kRoleFocused, kRoleHoverFocused}) {
    SetHasRoleImage(role, GetImageReference(role) != nullptr || GetImage(role).id != 0);
  }
  label_->SetTypeface(GetTypeface());
  if (GetTextSize() != 0) label_->SetTextSize(static_cast<float>(GetTextSize()));
  // Without a normal background of its own the button returns to the one its view has, so that
  // the look of hovering or focus does not stay once they end.
  if (GetBackgroundColor(kRoleNormal) == 0) {
    SetRoleBackgroundColor(kRoleNormal, own->GetBackgroundColor());
  }
  // Taken only while it is still 0, so a later call does not replace the label's resting
  // background with the colour of some other look.
  if (label_background_ == 0) label_background_ = label_view->GetBackgroundColor();
  // A marked row draws its picture at alpha 100; the other looks use this value to bring the
  // picture back to its own opacity.
  picture_alpha_ = picture->GetAlpha();
  label_view->SetHeight(own->GetHeight());
  label_view->SetWidth(own->GetWidth());
  PlaceViews();
}

void CItemButton::SetValue(const void* value, UINTN size) {
  CWidget::SetValue(value, size);
  CView* label_view = label_view_;
  if (label_view == nullptr) return;
  // The text element keeps a pointer to its text, so it has to drop it before the assignment below
  // frees the old buffer.
  label_->SetText(nullptr);  // the old text goes now
  label_text_ =
      SetupValueToText(GetValue().Data(), GetValue().Size(), GetValueType(), kIntegerDecimal);
  CView* own = GetView();
  CView* picture = picture_view_;
  CView* icon = icon_view_;
  // One icon in any role is enough to reserve the room, so the layout does not shift when the
  // state changes.
  const bool has_icons = [this] {
    for (int role = kIconNormal; role <= kIconDisabled; ++role) {
      if (GetIcon(static_cast<IconRole>(role)).id != 0) return true;
    }
    return false;
  }();
  if ((layout_mode_ == kItemButtonIconLeft || layout_mode_ == kItemButtonIconRight) &&
      picture->GetFitContent()) {
    label_view->SetWidth(label_width_);
    label_->SetText(label_text_.get());
    if (has_icons) {
      // With a label 200 wide and an icon 16 wide the button becomes 225. Icon on the left: icon
      // at x 2, picture at 2 + 16 + 5 = 23, ending at 223. Icon on the right: picture at 2, icon
      // at 207.
      own->SetWidth(label_width_ + icon->GetWidth() + kIconExtraWidth);
      picture->SetWidth(label_view->GetWidth());
      CView* first = layout_mode_ == kItemButtonIconLeft ? icon : picture;
      CView* second = layout_mode_ == kItemButtonIconLeft ? picture : icon;
      first->SetX(kFirstX);
      second->SetX(kFirstX + first->GetWidth() + kBetween);
      label_view->SetY((own->GetHeight() - label_view->GetHeight()) / 2);
      // An icon as tall as the button or taller keeps its y, which centring would otherwise make
      // zero or negative.
      if (icon->GetHeight() < own->GetHeight()) {
        icon->SetY((own->GetHeight() - icon->GetHeight()) / 2);
      }
    } else {
      own->SetWidth(label_width_);
    }
  } else if (picture->GetFitContent()) {
    label_view->SetWidth(label_width_);
    label_->SetText(label_text_.get());
    picture->SetWidth(label_width_);
    own->SetWidth(label_width_);
  } else {
    // Here the picture does not fit its content; its width comes from OnWidthChanged, so only the
    // text is set.
    label_->SetText(label_text_.get());
  }
  PlaceViews();
}

void CItemButton::PlaceViews() {
  CView* action = action_icon_view_;
  if (action == nullptr) return;
  const CView* content = GetContentView();
  // In a content view of 200 by 30 the 10-pixel icon stands at x 185 and y 10. This depends on the
  // content size, so it is worked out again after attributes, a new value or a change of width.
  action->SetX(content->GetWidth() - action->GetWidth() - kActionIconGap);
  action->SetY((content->GetHeight() - action->GetHeight()) / 2);
}

void CItemButton::OnWidthChanged() {
  CWidgetCore::OnWidthChanged();
  CView* picture = picture_view_;
  // A picture that fits its content gets its width from SetValue, and following the button here
  // would undo that.
  if (picture != nullptr && !picture->GetFitContent()) {
    picture->SetWidth(GetContentView()->GetWidth());
  }
  PlaceViews();
}

// Look.

void CItemButton::ShowPictureOrBackground(WidgetRole role, uint32_t background, uint8_t alpha) {
  CView* picture = picture_view_;
  // A role's picture wins over its background colour. When there is one, the own view's background
  // is left as it is.
  if (ShowRoleImageOn(picture, role)) {
    picture->SetDrawImage(true);
    picture->SetAlpha(alpha);
    return;
  }
  picture->SetDrawImage(false);
  CView* own = GetView();
  // A background of 0 means that the role gives none, and the colour already there stays.
  if (background != 0 && background != own->GetBackgroundColor()) {
    own->SetBackgroundColor(background);
  }
}

void CItemButton::ShowIcon(IconRole role) {
  if (layout_mode_ != kItemButtonIconLeft && layout_mode_ != kItemButtonIconRight) return;
  const IMAGE_NAME& icon = GetIcon(role);
  // A role without an icon leaves the icon view with the image it had.
  if (icon.id == 0) return;
  CView* view = icon_view_;
  view->SetDrawImage(true);
  view->SetImage(icon.file, icon.id);
}

void CItemButton::ShowActionIcon(bool shown) {
  CView* view = action_icon_view_;
  if (!shown) {
    view->SetVisible(false);
    return;
  }
  if (!action_icon_enabled_) return;
  view->SetVisible(true);
  view->SetDrawImage(true);
  // The action icon has only ids of its own; the file is the one named by the hover icon.
  view->SetImage(GetIcon(kIconHover).file,
                 pointer_over_action_icon_ ? action_icon_pointed_ : action_icon_);
}

void CItemButton::SetLabelColours(uint32_t text, uint32_t background) {
  SetTextColor(label_, text);
  CView* label_view = label_view_;
  if (background != 0 && background != label_view->GetBackgroundColor()) {
    label_view->SetBackgroundColor(background);
  }
}

// The order of the tests decides the look: disabled goes before everything else, and hover
// together with focus has to be tested before hover alone, which would also match it.
void CItemButton::UpdateAppearance() {
  if (label_view_ == nullptr || picture_view_ == nullptr) return;
  const bool marked = IsMarkedOnFocusPath();
  if (GetState() == kWidgetDisabled) {
    ShowPictureOrBackground(kRoleDisabled, GetBackgroundColor(kRoleDisabled), picture_alpha_);
    // The 0 leaves the label's background unchanged.
    SetLabelColours(GetTextColor(kRoleDisabled), 0);
    ShowIcon(kIconDisabled);
  } else if (IsHovered() && IsFocused()) {
    ShowPictureOrBackground(kRoleHoverFocused, GetBackgroundColor(kRoleHoverFocused),
                            picture_alpha_);
    SetLabelColours(GetTextColor(kRoleHoverFocused), focused_label_background_);
    ShowIcon(kIconHover);
    ShowActionIcon(true);
  } else if (IsHovered()) {
    ShowPictureOrBackground(kRoleHover, GetBackgroundColor(kRoleHover), picture_alpha_);
    SetLabelColours(GetTextColor(kRoleHover), label_background_);
    ShowIcon(kIconHover);
    ShowActionIcon(true);
  } else if (IsFocused() || marked) {
    const uint32_t focused = GetBackgroundColor(kRoleFocused);
    // A marked row keeps the focused colour but takes the faint alpha: 0xFF3366CC becomes
    // 0x143366CC. A colour of 0 has to stay 0, since with the alpha added it would no longer count
    // as absent and would be drawn as a faint black.
    const uint32_t background =
        IsFocused() || focused == 0 ? focused : (focused & kRgbMask) | kMarkedAlpha;
    ShowPictureOrBackground(kRoleFocused, background,
                            IsFocused() ? picture_alpha_ : kMarkedPictureAlpha);
    SetLabelColours(GetTextColor(kRoleFocused), focused_label_background_);
    ShowIcon(kIconFocused);
    ShowActionIcon(false);
  } else {
    ShowPictureOrBackground(kRoleNormal, GetBackgroundColor(kRoleNormal), picture_alpha_);
    SetLabelColours(GetTextColor(kRoleNormal), label_background_);
    ShowIcon(kIconNormal);
    ShowActionIcon(false);
  }
}

// Pointer.

bool CItemButton::InActionZone(const POINTER_EVENT& event) const {
  const CView* content = GetContentView();
  // In a content view 200 wide the zone runs from x 178 to 200. It is wider than the area where
  // the action icon lights up, so a click just beside the icon counts too.
  return event.x > content->GetWidth() - kItemButtonActionZone && event.x <= content->GetWidth() &&
         event.y > 0 && event.y <= content->GetHeight();
}

void CItemButton::OnClick(const POINTER_EVENT& event) {
  if (GetState() != kWidgetNormal || !InActionZone(event)) return;
  CRef<CItemButton> alive(this);
  Fire(kItemButtonRemove);
}

void CItemButton::OnThirdButton(const POINTER_EVENT& event) {
  if (GetState() != kWidgetNormal) return;
  CRef<CItemButton> alive(this);
  // In the action zone the third button reports nothing, though the redraw below still happens.
  if (!InActionZone(event)) Fire(kItemButtonOpen);
  if (GetView() != nullptr) UpdateAppearance();
}

void CItemButton::OnPointerOver(const POINTER_EVENT& event) {
  if (GetState() != kWidgetNormal) return;
  const CView* content = GetContentView();
  const int32_t middle = content->GetHeight() / 2;
  // For a content view of 200 by 30 this is x 186 to 195 and y 11 to 25.
  const bool over = event.x > content->GetWidth() - kActionHotLeft &&
                    event.x <= content->GetWidth() - kActionIconGap &&
                    event.y > middle - kActionHotAbove && event.y <= middle + kActionHotBelow;
  const bool changed = over != pointer_over_action_icon_;
  pointer_over_action_icon_ = over;
  // Moves that change nothing end here, without a redraw or a call to the parent. A button not yet
  // hovered goes on, so that the entry itself is handled.
  if (!changed && IsHovered()) return;
  CRef<CItemButton> alive(this);
  // The base handler comes before the redraw, which chooses the look by IsHovered().
  CWidget::OnPointerOver(event);
  UpdateAppearance();
  if (CView* parent = GetView()->GetParent()) parent->OnPointerOver(event);
}

void CItemButton::OnPointerLeave(const POINTER_EVENT& event) {
  if (GetState() != kWidgetNormal) return;
  CRef<CItemButton> alive(this);
  CWidget::OnPointerLeave(event);
  // Cleared before the redraw, so the action icon does not come back in its pointed form at the
  // next entry.
  pointer_over_action_icon_ = false;
  UpdateAppearance();
  if (CView* parent = GetView()->GetParent()) parent->OnPointerLeave(event);
}

void CItemButton::OnFocusOut() {
  CWidget::OnFocusOut();
  // If the pointer is still on the icon, the plain image shows until the next move finds the flag
  // changed and sets it again.
  pointer_over_action_icon_ = false;
  UpdateAppearance();
}

void CItemButton::OnMarkChanged() {
  CWidget::OnMarkChanged();
  // The mark has a look of its own in UpdateAppearance, so a change of it needs a redraw.
  UpdateAppearance();
}

// Keys.

bool CItemButton::HandleKey(uint32_t action) {
  if (action == kActionSelect) return true;  // Enter is no action of an item button
  const uint16_t scan = GetLastKeyScanCode();
  if (scan == kScanF4 || scan == kScanDelete) {
    // A disabled button takes the navigation keys only.
    if (GetState() == kWidgetNormal) {
      CRef<CItemButton> alive(this);
      Fire(scan == kScanF4 ? kItemButtonOpen : kItemButtonRemove);
    }
    // F4 and Delete count as handled even when nothing was reported, so they do not reach the base
    // class.
    return true;
  }
  return CWidget::HandleKey(action);
}
