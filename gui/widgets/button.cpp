/*
 * Builds a button from a pane that holds the text and an icon view next to it. Clicks, the select
 * key and, when configured, the focus all lead to Activate, which goes through the listener to
 * FireActivate and from there to ReportEvent. ApplyAttributes stores the configuration and the
 * colours to return to, LayOut sizes the views whenever a text is set, and UpdateAppearance turns
 * the current state into one look. Reports can end in the button's window being closed, so the
 * methods that report hold a reference or test the view before they go on.
 */
#include "gui/widgets/button.h"

#include "browser/engine/browser_action.h"
#include "gui/framework/attribute_list.h"
#include "gui/framework/setup_value_text.h"
#include "gui/framework/view.h"
#include "gui/framework/widget_attribute_keys.h"
#include "gui/widgets/text_control_keys.h"
#include "gui/widgets/text_look.h"

namespace {

constexpr int32_t kButtonTextSize = 20;
constexpr uint32_t kButtonTextColor = 0xFF404040;
// Room between icon and text, and from the edge, in the icon layouts.
constexpr int32_t kIconGap = 5;
constexpr int32_t kIconEdge = 2;
constexpr int32_t kIconLayoutExtra = 9;
// A fit-height button whose text outgrows it takes the text's height and this much more.
constexpr int32_t kTextHeightExtra = 4;
// The focused background, very faint, on a button its container's focus runs through.
constexpr uint32_t kFocusPathAlpha = 0x14;

constexpr int32_t kStepBack = -1;
constexpr int32_t kStepOn = 1;

bool Flag(const ATTRIBUTE_NODE& node) { return AttributeValue<uint8_t>(node) != 0; }

}  // namespace

CButton::CButton(CView* parent) : CWidget(parent) {
  // The text element is made inside the pane, so moving the pane moves the text with it. The icon
  // view is the pane's sibling and has to be placed separately.
  CView* pane = new CView(GetContentView());
  pane_view_ = pane;
  icon_view_ = new CView(GetContentView());
  CRef<CTextElement> text = CRef<CTextElement>::Adopt(new CTextElement(pane));
  text->SetTextSize(ScaledTextSize(kButtonTextSize));
  text->SetVerticalAlignment(kTextAlignCentre);
  SetTextColor(text.get(), kButtonTextColor);
  text_view_ = text->GetView();
  text_view_->SetFitContent(true);
  text_view_->SetFitHeight(true);
  listener_ =
      CRef<CEventListener>::Adopt(new CEventListenerFor<CButton, &CButton::FireActivate>(this));
  GetView()->SetFocusable(true);
}

CTextElement* CButton::GetTextElement() const { return TextElementOf(text_view_); }

// Activation.

void CButton::ReportEvent(int32_t code, int32_t extra) {
  if (!HasContext()) return;
  const bool focusable = GetView()->IsFocusable();
  // A view that cannot take the focus silences all events but one: the activation, and that only
  // with act_when_not_focusable_ set.
  if (!focusable && !(code == kEventActivated && act_when_not_focusable_)) return;
  // The activation carries no extra value. For other codes the receiver gets a pointer to this
  // call's parameter, which is valid only until Report returns.
  Report(code, code == kEventActivated ? nullptr : &extra);
}

void CButton::FireActivate(int32_t unused) {
  CRef<CButton> alive(this);
  // The receiver of the hover report may already tear the view down, so the view is tested again
  // before the activation itself is reported.
  if (report_hover_) ReportEvent(kEventPointerLeft, 1);
  if (GetView() != nullptr) ReportEvent(kEventActivated, 0);
}

void CButton::Activate() {
  // The callback may close the window that holds the button.
  CRef<CButton> alive(this);
  // A second reference keeps the listener alive while its callback runs, even if the button lets
  // go of its own.
  CRef<CEventListener> listener = listener_;
  listener->Invoke(0);
  if (GetView() != nullptr) UpdateAppearance();
}

void CButton::OnClick(const POINTER_EVENT& event) {
  // With activate_on_focus_ the focus does the activating. If the click did so too, a click that
  // also brings the focus here would activate twice.
  if (GetState() != kWidgetNormal || activate_on_focus_) return;
  Activate();
}

bool CButton::HandleKey(uint32_t action) {
  // A disabled button takes the navigation keys only.
  if (action == kActionSelect && GetState() == kWidgetNormal) {
    Activate();
    return true;
  }
  // The key is consumed here and does not reach the base class, so Left reports -1 and Right
  // reports 1 in place of whatever the base would do with them.
  if (steps_sideways_ && GetState() == kWidgetNormal &&
      (action == kActionLeft || action == kActionRight)) {
    CRef<CButton> alive(this);
    ReportEvent(kEventStep, action == kActionLeft ? kStepBack : kStepOn);
    return true;
  }
  return CWidget::HandleKey(action);
}

// Pointer and focus.

void CButton::OnPointerOver(const POINTER_EVENT& event) {
  // The hover test makes this an entry event: further pointer calls over a button that is already
  // hovered neither redraw it nor report again.
  if (GetState() != kWidgetNormal || IsHovered()) return;
  CWidget::OnPointerOver(event);
  UpdateAppearance();
  // The parent view gets the same event, coordinates unchanged, before the button's own report
  // goes out.
  if (CView* parent = GetView()->GetParent()) parent->OnPointerOver(event);
  if (report_hover_) ReportEvent(kEventPointerEntered, 0);
}

void CButton::OnPointerLeave(const POINTER_EVENT& event) {
  if (GetState() != kWidgetNormal) return;
  CWidget::OnPointerLeave(event);
  UpdateAppearance();
  if (CView* parent = GetView()->GetParent()) parent->OnPointerLeave(event);
  if (report_hover_) ReportEvent(kEventPointerLeft, 1);
}

void CButton::OnFocusIn() {
  CRef<CButton> alive(this);
  CWidget::OnFocusIn();
  // Taking the focus either activates the button or reports the focus, never both. A disabled
  // button that activates on focus does neither.
  if (activate_on_focus_) {
    if (GetState() == kWidgetNormal) Activate();
  } else {
    ReportEvent(kEventFocusTaken, 1);
  }
  if (GetView() != nullptr) UpdateAppearance();
}

void CButton::OnFocusOut() {
  CRef<CButton> alive(this);
  CWidget::OnFocusOut();
  // Losing the focus also ends the hover, so the look chosen below cannot be a hover look, and the
  // next pointer call counts as a new entry.
  SetHoverFlag(false);
  if (report_hover_) ReportEvent(kEventPointerLeft, 1);
  if (GetView() != nullptr) ReportEvent(kEventFocusLost, 0);
  if (GetView() != nullptr) UpdateAppearance();
}

void CButton::OnMarkChanged() {
  CWidget::OnMarkChanged();
  UpdateAppearance();
}

void CButton::OnWidthChanged() {
  CWidgetCore::OnWidthChanged();
  // The pane reference is empty until the constructor has filled it; a size change that finds it
  // empty leaves the pane alone.
  if (CView* pane = pane_view_) pane->SetWidth(GetContentView()->GetWidth());
}

void CButton::OnHeightChanged() {
  CWidgetCore::OnHeightChanged();
  if (CView* pane = pane_view_) pane->SetHeight(GetContentView()->GetHeight());
}

// Attributes.

void CButton::ApplyAttributes(const ATTRIBUTE_NODE* list) {
  // The base class goes first because the images, typeface, text size and colours read after the
  // loop come from its getters.
  CWidget::ApplyAttributes(list);
  CView* view = GetView();
  CView* pane = pane_view_;
  CView* text_view = text_view_;
  CView* icon = icon_view_;
  for (const ATTRIBUTE_NODE* node = list; node != nullptr && node->key != kAttrEnd;
       node = node->next) {
    switch (node->key) {
      case kAttrAlignment:
        // The view's place in the pane when it fits its text, the lines' place in the view when
        // it is as wide as the button.
        text_view->SetHorizontalAlignment(AttributeValue<uint8_t>(*node));
        GetTextElement()->SetHorizontalAlignment(AttributeValue<uint8_t>(*node));
        break;
      case kAttrVerticalAlignment:
        text_view->SetVerticalAlignment(AttributeValue<uint8_t>(*node));
        break;
      // The presence of this key is enough; its value is not read.
      case kAttrFitHeight:
        text_view->SetFitContent(false);
        pane->SetFitHeight(true);
        break;
      case kAttrFitContent:
        text_view->SetFitContent(Flag(*node));
        break;
      case kAttrTextInset:
        text_inset_ = AttributeValue<int32_t>(*node);
        // The inset is kept as well as applied, because the text view's width is reduced by it at
        // the end of this method.
        text_view->SetX(text_inset_);
        break;
      case kAttrPaneFitContent:
        pane->SetFitContent(Flag(*node));
        break;
      case kAttrIconSize:
        icon->SetWidth(AttributeValue<int32_t>(*node));
        icon->SetHeight(AttributeValue<int32_t>(*node));
        break;
      case kAttrMaximumTextWidth:
        maximum_text_width_ = AttributeValue<int32_t>(*node);
        // The limit for the text is also taken as the button's width at this point. LayOut may
        // change that width once there is a text.
        view->SetWidth(maximum_text_width_);
        break;
      case kAttrIconLayout:
        layout_ = AttributeValue<uint32_t>(*node);
        break;
      case kAttrActivateOnFocus:
        activate_on_focus_ = Flag(*node);
        break;
      case kAttrTextBackground:
        text_background_ = AttributeValue<uint32_t>(*node);
        break;
      case kAttrFocusedTextBackground:
        focused_text_background_ = AttributeValue<uint32_t>(*node);
        break;
      case kAttrActWhenNotFocusable:
        act_when_not_focusable_ = Flag(*node);
        break;
      case kAttrReportHover:
        report_hover_ = Flag(*node);
        break;
      case kAttrStepsSideways:
        steps_sideways_ = Flag(*node);
        break;
      case kAttrTextFitHeightOnly:
        text_view->SetFitContent(false);
        text_view->SetFitHeight(true);
        break;
      default:
        break;
    }
  }
  // A role counts as having an image when it has a reference or a non-zero id. The normal role is
  // left out since its look tries ShowPaneImage directly.
  for (const WidgetRole role : {kRoleHover, kRoleDisabled, kRoleFocused, kRoleHoverFocused}) {
    SetHasRoleImage(role, GetImageReference(role) != nullptr || GetImage(role).id != 0);
  }
  CTextElement* text = GetTextElement();
  if (GetTypeface() != nullptr) text->SetTypeface(GetTypeface());
  // Zero means no size was given and keeps the one set by the constructor.
  if (GetTextSize() != 0) text->SetTextSize(static_cast<float>(GetTextSize()));
  // Other looks overwrite the view's background, so the colour to return to is saved now: the
  // role's colour if it is set, else the one the view already has.
  normal_background_ = GetBackgroundColor(kRoleNormal);
  if (normal_background_ == 0) normal_background_ = view->GetBackgroundColor();
  if (text_background_ == 0) text_background_ = text_view->GetBackgroundColor();
  saved_pane_alpha_ = pane->GetAlpha();
  text_view->SetHeight(view->GetHeight());
  // Not less its x: a centred text view stands halfway along before it has a width, and the
  // text would wrap in half the button.
  text_view->SetWidth(view->GetWidth() - text_inset_);
}

// Text and layout.

bool CButton::HasIcon() const {
  // Relies on the icon roles being consecutive values from kIconNormal to kIconDisabled. An icon
  // for one role is enough, even if the normal one is missing.
  for (int role = kIconNormal; role <= kIconDisabled; ++role) {
    if (GetIcon(static_cast<IconRole>(role)).id != 0) return true;
  }
  return false;
}

void CButton::SetValue(const void* value, UINTN size) {
  CWidget::SetValue(value, size);
  // An empty value leaves the text on show as it was.
  if (GetValue().IsEmpty()) return;
  // The text element points at the old text until the new one is laid out: emptying it first
  // would shrink the text view to nothing, and the new text would be laid out in no width.
  auto old_text = std::move(text_);
  text_ = SetupValueToText(GetValue().Data(), GetValue().Size(), GetValueType(), kIntegerDecimal);
  if (text_ != nullptr) {
    LayOut(text_.get());
  } else if (CTextElement* text = GetTextElement()) {
    // A value that cannot be turned into text clears the button instead of leaving a text that no
    // longer matches.
    text->SetText(nullptr);
  }
}

void CButton::SetTitle(const CHAR16* text) {
  if (text != nullptr) LayOut(text);
}

// Puts icon and pane side by side. With an icon 16 wide and a text 60 wide, icon left gives icon x
// 2 and pane x 21; icon right gives pane x 2 and icon x 65. Both end at 81, inside the width of 16
// + 60 + 9 = 85 that LayOut gives a button fitting its text.
void CButton::PlaceBesideIcon() {
  CView* view = GetView();
  CView* pane = pane_view_;
  CView* icon = icon_view_;
  CView* text_view = text_view_;
  pane->SetWidth(text_view->GetWidth());
  if (layout_ == kButtonIconLeft) {
    icon->SetX(kIconEdge);
    pane->SetX(icon->GetWidth() + kIconGap);
  } else {
    pane->SetX(kIconEdge);
    icon->SetX(pane->GetWidth() + kIconGap);
  }
  text_view->SetY(view->GetHeight() / 2 - text_view->GetHeight() / 2);
  // An icon as tall as the button or taller keeps the y it has, since centring would move it to
  // zero or above the top edge.
  if (icon->GetHeight() < view->GetHeight()) {
    icon->SetY(view->GetHeight() / 2 - icon->GetHeight() / 2);
  }
}

// Has two directions of sizing. If the pane fits its content, the text is measured within the
// maximum width and the button follows the result; otherwise the button's width is given and the
// text has to live in it. In both, the text view's width is set before SetText, because the text
// is laid out in the width found at that moment.
void CButton::LayOut(const CHAR16* string) {
  CView* view = GetView();
  CView* pane = pane_view_;
  CView* icon = icon_view_;
  CView* text_view = text_view_;
  CTextElement* text = GetTextElement();
  if (text == nullptr) return;
  const bool fit_pane = pane->GetFitContent();
  switch (layout_) {
    case kButtonTextOnly:
      if (fit_pane) {
        text_view->SetWidth(maximum_text_width_);
        text->SetText(string);
        pane->SetWidth(text_view->GetWidth());
        view->SetWidth(text_view->GetWidth());
      } else {
        // A text view that fits its text shrank to nothing when the text was cleared: the new
        // text is measured in the pane's width again.
        if (text_view->GetFitContent()) text_view->SetWidth(pane->GetWidth());
        text->SetText(string);
        // Grows the button but never shrinks it: a height of 30 with a text 40 high becomes 44,
        // while a height of 50 stays.
        if (view->GetFitHeight() && view->GetHeight() < text_view->GetHeight()) {
          pane->SetHeight(text_view->GetHeight() + kTextHeightExtra);
          view->SetHeight(text_view->GetHeight() + kTextHeightExtra);
        }
      }
      break;
    case kButtonIconLeft:
    case kButtonIconRight:
      if (fit_pane) {
        text_view->SetWidth(maximum_text_width_);
        text->SetText(string);
        if (HasIcon()) {
          view->SetWidth(icon->GetWidth() + text_view->GetWidth() + kIconLayoutExtra);
        }
      } else {
        // A button 200 wide with an icon 24 wide leaves 200 - 24 - 5 = 171 for the text.
        const int32_t width = view->GetWidth() - icon->GetWidth() - kIconGap;
        pane->SetWidth(width);
        text_view->SetWidth(width);
        text->SetText(string);
      }
      if (HasIcon()) {
        PlaceBesideIcon();
      } else {
        // An icon layout without an icon falls back to a button as wide as its text.
        view->SetWidth(text_view->GetWidth());
      }
      break;
    // Always uses the maximum width. At 200, an icon 32 wide and 32 high goes to x 100 - 16 = 84,
    // and a text 18 high makes the button 50 high with the pane starting at y 32.
    case kButtonIconAbove:
      text_view->SetWidth(maximum_text_width_);
      text->SetText(string);
      if (HasIcon()) {
        view->SetWidth(maximum_text_width_);
        view->SetHeight(icon->GetHeight() + text_view->GetHeight());
        icon->SetPosition(maximum_text_width_ / 2 - icon->GetWidth() / 2, 0);
        pane->SetPosition(0, icon->GetHeight());
        pane->SetWidth(maximum_text_width_);
        pane->SetHeight(text_view->GetHeight());
        text_view->SetPosition(maximum_text_width_ / 2 - text_view->GetWidth() / 2, 0);
      }
      break;
    // The layout comes unchecked from an attribute, so other numbers can arrive here; they set the
    // text and move nothing.
    default:
      text->SetText(string);
      break;
  }
}

// Looks.

CButton::Look CButton::CurrentLook() const {
  if (GetState() == kWidgetDisabled || GetSelectedLook()) return Look::kDisabled;
  if (IsHovered() && !IsFocused()) return Look::kHover;
  if (IsHovered()) return Look::kHoverFocused;
  if (IsFocused()) return Look::kFocused;
  if (IsMarkedOnFocusPath()) return Look::kFocusPath;
  return Look::kNormal;
}

// A reference wins over a file and id. When the role has neither, the pane is left untouched and
// the false result lets the caller use a colour instead.
bool CButton::ShowPaneImage(WidgetRole role) {
  CView* pane = pane_view_;
  const EFI_GUID* reference = GetImageReference(role);
  const IMAGE_NAME& image = GetImage(role);
  if (reference == nullptr && image.id == 0) return false;
  pane->SetDrawImage(true);
  if (reference != nullptr) {
    pane->SetImage(*reference, 0);
  } else {
    pane->SetImage(image.file, image.id);
  }
  return true;
}

void CButton::ShowIcon(IconRole role) {
  if (layout_ == kButtonTextOnly) return;
  const IMAGE_NAME& icon = GetIcon(role);
  // A role without an icon of its own keeps the icon shown before.
  if (icon.id == 0) return;
  CView* view = icon_view_;
  view->SetDrawImage(true);
  view->SetImage(icon.file, icon.id);
}

// Zero normally means that no colour was configured, and the present one stays. Looks that must
// undo a focused background pass also_zero, so that a zero is written too.
void CButton::SetTextBackground(uint32_t argb, bool also_zero) {
  CView* text_view = text_view_;
  if ((argb != 0 || also_zero) && text_view->GetBackgroundColor() != argb) {
    text_view->SetBackgroundColor(argb);
  }
}

void CButton::UpdateAppearance() {
  CWidget::UpdateAppearance();
  CView* view = GetView();
  CView* pane = pane_view_;
  CTextElement* text = GetTextElement();
  const Look look = CurrentLook();
  // Every look but the focus path brings back the pane alpha saved by ApplyAttributes.
  if (look != Look::kFocusPath && pane->GetAlpha() != saved_pane_alpha_) {
    pane->SetAlpha(saved_pane_alpha_);
  }
  auto background = [view](uint32_t argb, bool also_zero) {
    if ((argb != 0 || also_zero) && view->GetBackgroundColor() != argb) {
      view->SetBackgroundColor(argb);
    }
  };
  switch (look) {
    case Look::kDisabled:
      // Image first, colour only as the fallback. The pane's drawing is not switched off here, so
      // a role without an image changes the background colour and leaves the pane's picture.
      if (!(HasRoleImage(kRoleDisabled) && ShowPaneImage(kRoleDisabled))) {
        background(GetBackgroundColor(kRoleDisabled), false);
      }
      SetTextColor(text, GetTextColor(kRoleDisabled));
      ShowIcon(kIconDisabled);
      break;
    case Look::kHover:
      if (!(HasRoleImage(kRoleHover) && ShowPaneImage(kRoleHover))) {
        background(GetBackgroundColor(kRoleHover), false);
      }
      SetTextColor(text, GetTextColor(kRoleHover));
      SetTextBackground(text_background_, true);
      ShowIcon(kIconHover);
      break;
    case Look::kHoverFocused:
      if (!(HasRoleImage(kRoleHoverFocused) && ShowPaneImage(kRoleHoverFocused))) {
        background(GetBackgroundColor(kRoleHoverFocused), false);
      }
      SetTextColor(text, GetTextColor(kRoleHoverFocused));
      SetTextBackground(focused_text_background_, false);
      ShowIcon(kIconHoverFocused);
      break;
    case Look::kFocused:
      if (!(HasRoleImage(kRoleFocused) && ShowPaneImage(kRoleFocused))) {
        background(GetBackgroundColor(kRoleFocused), false);
      }
      SetTextColor(text, GetTextColor(kRoleFocused));
      SetTextBackground(focused_text_background_, false);
      ShowIcon(kIconFocused);
      break;
    case Look::kFocusPath:
      if (!(HasRoleImage(kRoleFocused) && ShowPaneImage(kRoleFocused))) {
        const uint32_t focused = GetBackgroundColor(kRoleFocused);
        // Keeps the colour and replaces its alpha: 0xFF3366CC becomes 0x143366CC. A zero colour is
        // skipped first, since adding the alpha would turn it into a faint black.
        if (focused != 0) background((focused & 0x00FFFFFF) | (kFocusPathAlpha << 24), false);
      }
      SetTextColor(text, GetFocusPathTextColor());
      SetTextBackground(focused_text_background_, false);
      ShowIcon(kIconFocused);
      break;
    case Look::kNormal:
      if (!ShowPaneImage(kRoleNormal)) {
        // Without a normal image, a picture left by another look must be switched off, and the
        // saved background is written back even if it is zero.
        pane->SetDrawImage(false);
        background(normal_background_, true);
      }
      SetTextColor(text, GetTextColor(kRoleNormal));
      SetTextBackground(text_background_, true);
      ShowIcon(kIconNormal);
      break;
  }
}
