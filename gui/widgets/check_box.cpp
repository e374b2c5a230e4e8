/*
 * Runs a two-position switch: one picture view with a label on each half. A click or the select
 * key only asks for the other position, through the listener to FireToggle and Report; on_ follows
 * when SetValue brings the new value, and the picture with it. ApplyAttributes collects a picture
 * for each role and position, and UpdateAppearance picks among them by state. The labels are
 * children of the picture view and are placed again whenever its size or their texts change.
 */
#include "gui/widgets/check_box.h"

#include <cstring>

#include "browser/engine/browser_action.h"
#include "browser/lib/wide_string.h"
#include "gui/framework/attribute_list.h"
#include "gui/framework/palette.h"
#include "gui/framework/view.h"
#include "gui/widgets/text_control_keys.h"
#include "gui/widgets/text_look.h"

namespace {

constexpr int32_t kLabelTextSize = 14;
constexpr int32_t kPointerEnteredExtra = 0;
constexpr int32_t kPointerLeftExtra = 1;

// The image keys of each role and position.
struct IMAGE_KEYS {
  WidgetRole role;
  int position;  // 0 on, 1 off
  uint32_t reference;
  uint32_t file;
  uint32_t id;
};
// Spelled out because the offsets follow no common order: focused and on uses 6, 8 and 8, while
// hover and on uses 4, 4 and 6. They cannot be computed from role and position.
constexpr IMAGE_KEYS kImageKeys[] = {
    {kRoleNormal, 0, kAttrSwitchImageFirst + 0, kAttrSwitchImageFileFirst + 0,
     kAttrSwitchImageIdFirst + 0},
    {kRoleNormal, 1, kAttrSwitchImageFirst + 1, kAttrSwitchImageFileFirst + 1,
     kAttrSwitchImageIdFirst + 1},
    {kRoleFocused, 0, kAttrSwitchImageFirst + 6, kAttrSwitchImageFileFirst + 8,
     kAttrSwitchImageIdFirst + 8},
    {kRoleFocused, 1, kAttrSwitchImageFirst + 7, kAttrSwitchImageFileFirst + 9,
     kAttrSwitchImageIdFirst + 9},
    {kRoleDisabled, 0, kAttrSwitchImageFirst + 2, kAttrSwitchImageFileFirst + 2,
     kAttrSwitchImageIdFirst + 2},
    {kRoleDisabled, 1, kAttrSwitchImageFirst + 3, kAttrSwitchImageFileFirst + 3,
     kAttrSwitchImageIdFirst + 3},
    {kRoleHover, 0, kAttrSwitchImageFirst + 4, kAttrSwitchImageFileFirst + 4,
     kAttrSwitchImageIdFirst + 6},
    {kRoleHover, 1, kAttrSwitchImageFirst + 5, kAttrSwitchImageFileFirst + 5,
     kAttrSwitchImageIdFirst + 7},
    {kRoleHoverFocused, 0, kAttrSwitchImageFirst + 8, kAttrSwitchImageFileFirst + 6,
     kAttrSwitchImageIdFirst + 4},
    {kRoleHoverFocused, 1, kAttrSwitchImageFirst + 9, kAttrSwitchImageFileFirst + 7,
     kAttrSwitchImageIdFirst + 5},
};

// Half 0 is the on side, half 1 the off side. Any style but kCheckBoxOnOff gets the PWM and DC
// pair, for which `upper` makes no difference.
const CHAR16* LabelText(int32_t style, int half, bool upper) {
  if (style != kCheckBoxOnOff) return half == 0 ? u"PWM" : u"DC";
  if (upper) return half == 0 ? u"ON" : u"OFF";
  return half == 0 ? u"On" : u"Off";
}

// Needs a non-null, terminated text. The size counts the terminator, so "DC" takes three units; a
// failed allocation returns null.
PoolPtr<CHAR16> CopyText(const CHAR16* text) {
  UINTN length = 0;
  while (text[length] != 0) ++length;
  PoolPtr<CHAR16> copy = AllocatePool<CHAR16>((length + 1) * sizeof(CHAR16));
  if (copy != nullptr) std::memcpy(copy.get(), text, (length + 1) * sizeof(CHAR16));
  return copy;
}

}  // namespace

CCheckBox::CCheckBox(CView* parent) : CWidget(parent) {
  CView* image = new CView(GetContentView());
  image->SetVisible(true);
  image_view_ = image;
  for (CViewRef& label_view : label_views_) {
    CRef<CTextElement> label = CRef<CTextElement>::Adopt(new CTextElement(image));
    label->SetTextSize(ScaledTextSize(kLabelTextSize));
    SetTextColor(label.get(), gPalette->accent);
    label_view = label->GetView();
    label_view->SetFitContent(true);
    label_view->SetFitHeight(true);
  }
  // The file is preset to the front end's image set, so an attribute list can give an id alone. Id
  // 0 stands for no image.
  for (ROLE_IMAGES& role : images_) {
    role.image[kOn] = {kFrontEndImageSetGuid, 0};
    role.image[kOff] = {kFrontEndImageSetGuid, 0};
  }
  SetContentOffset(0, 0);
  GetContentView()->SetPosition(0, 0);
  listener_ =
      CRef<CEventListener>::Adopt(new CEventListenerFor<CCheckBox, &CCheckBox::FireToggle>(this));
}

CTextElement* CCheckBox::GetLabel(int half) const { return TextElementOf(label_views_[half]); }

void CCheckBox::SetLabelTexts(const CHAR16* on, const CHAR16* off) {
  const CHAR16* const texts[] = {on, off};
  bool changed = false;
  for (int half = 0; half < 2; ++half) {
    // Null leaves that half's text as it is.
    if (texts[half] == nullptr) continue;
    const PoolPtr<CHAR16>& current = label_texts_[half];
    if (current != nullptr &&
        CompareStringN(current.get(), texts[half], WideLength(texts[half]) + 1) == 0) {
      continue;
    }
    PoolPtr<CHAR16> copy = CopyText(texts[half]);
    // If the copy fails, the old text stays in place.
    if (copy == nullptr) continue;
    label_texts_[half] = std::move(copy);
    changed = true;
  }
  // Without labels the copies are kept but not handed to the label elements. Otherwise
  // MakeLabelTexts has to follow, as it gives the labels the new buffers in place of the ones just
  // released.
  if (!changed || label_style_ == kCheckBoxNoLabels) return;
  MakeLabelTexts(false);
}

// Activation.

void CCheckBox::FireToggle(int32_t requested) {
  // The context is not asked for: the fan window's switches report without one.
  if (GetView()->IsFocusable()) Report(kEventActivated, &requested);
}

void CCheckBox::Activate() {
  CRef<CEventListener> listener = listener_;
  // Passes the position asked for, the opposite of the present one. on_ itself is not touched, so
  // a request that is not taken up leaves the switch as it was.
  listener->Invoke(on_ ? 0 : 1);
}

void CCheckBox::OnClick(const POINTER_EVENT& event) {
  if (GetState() != kWidgetNormal) return;
  const int32_t half = GetView()->GetWidth() / 2;
  // Only the half that is not chosen reacts. On a switch 60 wide, one that is on takes x above 30
  // and one that is off takes x below 30; x of exactly 30 does nothing.
  if ((on_ && event.x > half) || (!on_ && event.x < half)) Activate();
}

bool CCheckBox::HandleKey(uint32_t action) {
  // A disabled switch takes the navigation keys only.
  if (action == kActionSelect && GetState() == kWidgetNormal) {
    Activate();
    return true;
  }
  return CWidget::HandleKey(action);
}

void CCheckBox::OnPointerOver(const POINTER_EVENT& event) {
  // Reports the entry once; later pointer calls stop here until the hover has ended.
  if (GetState() != kWidgetNormal || IsHovered()) return;
  CWidget::OnPointerOver(event);
  UpdateAppearance();
  int32_t extra = kPointerEnteredExtra;
  ReportIfActive(kEventPointerEntered, &extra);
}

void CCheckBox::OnPointerLeave(const POINTER_EVENT& event) {
  if (GetState() != kWidgetNormal) return;
  CWidget::OnPointerLeave(event);
  UpdateAppearance();
  int32_t extra = kPointerLeftExtra;
  ReportIfActive(kEventPointerLeft, &extra);
}

// Attributes and value.

void CCheckBox::ApplyImageKey(const ATTRIBUTE_NODE& node) {
  // Compares the node with the whole table. A key that belongs to no entry changes nothing, so the
  // caller can pass on whatever it does not handle itself.
  for (const IMAGE_KEYS& keys : kImageKeys) {
    ROLE_IMAGES& role = images_[keys.role];
    if (node.key == keys.reference) {
      role.reference[keys.position] = AttributeValue<EFI_GUID>(node);
      role.has_reference[keys.position] = true;
    } else if (node.key == keys.file) {
      role.image[keys.position].file = AttributeValue<EFI_GUID>(node);
    } else if (node.key == keys.id) {
      role.image[keys.position].id = AttributeValue<uint16_t>(node);
    }
  }
}

// Both positions must be present in the same form. A reference for on and an id for off make no
// pair.
bool CCheckBox::HasPair(WidgetRole role, bool by_reference) const {
  const ROLE_IMAGES& images = images_[role];
  if (by_reference) return images.has_reference[kOn] && images.has_reference[kOff];
  return images.image[kOn].id != 0 && images.image[kOff].id != 0;
}

void CCheckBox::ApplyAttributes(const ATTRIBUTE_NODE* list) {
  CWidget::ApplyAttributes(list);
  for (const ATTRIBUTE_NODE* node = list; node != nullptr && node->key != kAttrEnd;
       node = node->next) {
    if (node->key == kAttrLabelStyle) {
      label_style_ = AttributeValue<uint8_t>(*node);
    } else {
      ApplyImageKey(*node);
    }
  }
  auto either = [this](WidgetRole role, int position) {
    return images_[role].has_reference[position] || images_[role].image[position].id != 0;
  };
  SetHasRoleImage(kRoleHover, either(kRoleHover, kOn) && either(kRoleHover, kOff));
  SetHasRoleImage(kRoleDisabled, either(kRoleDisabled, kOn) && either(kRoleDisabled, kOff));
  if (label_style_ == kCheckBoxNoLabels) {
    // The return below also skips the look update; without labels, SetValue and SetState bring the
    // picture up to date.
    for (CViewRef& label_view : label_views_) label_view->SetVisible(false);
    return;
  }
  MakeLabelTexts(false);
  UpdateAppearance();
  OnXChanged();
  OnYChanged();
  OnWidthChanged();
  OnHeightChanged();
}

void CCheckBox::SetValue(const void* value, UINTN size) {
  CWidget::SetValue(value, size);
  // Only the first byte decides, and any non-zero byte means on. An empty value keeps the
  // position.
  if (!GetValue().IsEmpty()) on_ = GetValue().Data()[0] != 0;
  if (label_style_ != kCheckBoxNoLabels) MakeLabelTexts(true);
  // The picture follows the new position, with labels or without.
  UpdateAppearance();
}

void CCheckBox::MakeLabelTexts(bool upper) {
  for (int half = 0; half < 2; ++half) {
    // Texts already present, from SetLabelTexts or an earlier call, are kept. `upper` therefore
    // matters only for a half that has no text yet, and a copy that failed is tried again on the
    // next call.
    if (label_texts_[half] == nullptr) {
      label_texts_[half] = CopyText(LabelText(label_style_, half, upper));
    }
    if (CTextElement* label = GetLabel(half)) label->SetText(label_texts_[half].get());
  }
  // New texts can change the size of the labels, so they are centred again.
  OnXChanged();
  OnYChanged();
}

void CCheckBox::SetState(uint32_t state) {
  CWidget::SetState(state);
  CView* image = image_view_;
  // The picture view follows the hidden state itself, and its labels are inside it. A hidden
  // switch skips the look, which is worked out again when it is shown.
  image->SetVisible(state != kWidgetHidden);
  if (state != kWidgetHidden) UpdateAppearance();
}

// Layout.

void CCheckBox::OnWidthChanged() {
  CWidgetCore::OnWidthChanged();
  CView* image = image_view_;
  if (image == nullptr) return;
  image->SetWidth(GetContentView()->GetWidth());
  if (label_style_ == kCheckBoxNoLabels) return;
  // A label gets the half of the picture it stands on.
  for (CViewRef& label_view : label_views_) label_view->SetWidth(image->GetWidth() / 2);
}

void CCheckBox::OnHeightChanged() {
  CWidgetCore::OnHeightChanged();
  if (CView* image = image_view_) image->SetHeight(GetContentView()->GetHeight());
}

void CCheckBox::OnXChanged() {
  CView* image = image_view_;
  if (image == nullptr) return;
  image->SetX(0);
  if (label_style_ == kCheckBoxNoLabels) return;
  const int32_t width = image->GetWidth();
  // Centres the labels on the quarter points. With a picture 80 wide and labels 20 and 24 wide,
  // the first goes to 20 - 10 = 10 and the second to 60 - 12 = 48.
  label_views_[0]->SetX(width / 4 - label_views_[0]->GetWidth() / 2);
  label_views_[1]->SetX(3 * width / 4 - label_views_[1]->GetWidth() / 2);
}

void CCheckBox::OnYChanged() {
  CView* image = image_view_;
  if (image == nullptr) return;
  image->SetY(0);
  if (label_style_ == kCheckBoxNoLabels) return;
  for (CViewRef& label_view : label_views_) {
    // A label 16 high in a picture 24 high goes to y 12 - 8 = 4.
    label_view->SetY(image->GetHeight() / 2 - label_view->GetHeight() / 2);
  }
}

// Looks.

void CCheckBox::ShowImage(WidgetRole role, bool by_reference) {
  CView* view = image_view_;
  const ROLE_IMAGES& images = images_[role];
  const int position = on_ ? kOn : kOff;
  view->SetDrawImage(true);
  if (by_reference) {
    view->SetImage(images.reference[position], 0);
  } else {
    view->SetImage(images.image[position].file, images.image[position].id);
  }
}

// Picks the picture and the label colour by one precedence: disabled or selected look, hover with
// focus, hover, focus, normal. The hover and disabled roles change the picture only when they have
// images; otherwise the one shown before stays and only the label colours change.
void CCheckBox::UpdateAppearance() {
  WidgetRole colour_role;
  if (GetState() == kWidgetDisabled || GetSelectedLook()) {
    colour_role = kRoleDisabled;
    if (HasRoleImage(kRoleDisabled)) ShowImage(kRoleDisabled, HasPair(kRoleDisabled, true));
  } else if (IsHovered() && IsFocused()) {
    colour_role = kRoleHoverFocused;
    if (HasPair(kRoleHoverFocused, true)) {
      ShowImage(kRoleHoverFocused, true);
    } else if (HasPair(kRoleHoverFocused, false)) {
      ShowImage(kRoleHoverFocused, false);
    }
  } else if (IsHovered()) {
    colour_role = kRoleHover;
    if (HasRoleImage(kRoleHover)) ShowImage(kRoleHover, HasPair(kRoleHover, true));
  } else if (IsFocused()) {
    colour_role = kRoleFocused;
    ShowImage(kRoleFocused, HasPair(kRoleFocused, true));
  } else {
    colour_role = kRoleNormal;
    const ROLE_IMAGES& normal = images_[kRoleNormal];
    CView* view = image_view_;
    view->SetDrawImage(true);
    if (on_ && normal.has_reference[kOn]) {
      view->SetImage(normal.reference[kOn], 0);
    } else if (normal.has_reference[kOff]) {
      view->SetImage(normal.reference[kOff], 0);
    } else {
      const IMAGE_NAME& image = normal.image[on_ ? kOn : kOff];
      view->SetImage(image.file, image.id);
    }
  }
  // Without pictures of the two states, the half that is not the value is drawn dimmed.
  const bool pictured = HasPair(kRoleNormal, true) || HasPair(kRoleNormal, false);
  const int chosen = on_ ? kOn : kOff;
  for (int half = 0; half < 2; ++half) {
    // A switch that is on and has no pictures draws half 0 in the role's colour and half 1 in the
    // disabled colour. With a pair of normal pictures, both halves take the role's colour.
    const bool dimmed = !pictured && half != chosen;
    SetTextColor(GetLabel(half), GetTextColor(dimmed ? kRoleDisabled : colour_role));
  }
}
