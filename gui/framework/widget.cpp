/*
 * Gives controls their shared behaviour: a table of colours and images per role, filled with
 * defaults by the constructor and then overwritten by attribute lists or setters. The widget
 * state, hover and focus flags together select one role, and the appearance methods copy that
 * role's entries onto the box or the image views. Pointer, focus and key handlers change those
 * flags or post notifications through the view; the variants ending in AndUpdate also refresh the
 * look, which the plain handlers leave to the caller. The scroll helpers work out where a content
 * view must go, and either place it at once or leave start and end positions that the move
 * animator steps through.
 */
#include "gui/framework/widget.h"

#include <algorithm>

#include "browser/engine/browser_action.h"
#include "gui/framework/application.h"
#include "gui/framework/focus_chain.h"
#include "gui/framework/notification_code.h"
#include "gui/framework/palette.h"
#include "gui/framework/redraw_manager.h"
#include "gui/framework/view.h"
#include "gui/framework/widget_attribute_keys.h"

namespace {

constexpr int32_t kWidgetBoxInset = 3;
constexpr uint32_t kDefaultTextColor = 0xFF404040;
constexpr uint32_t kDefaultBorderColor = 0xFFFFFFFF;
// Indexed by role. A zero means that UpdateAppearance leaves the current fill alone when that role
// is entered.
constexpr uint32_t kDefaultFillColors[kWidgetRoles] = {0x33FFFFFF, 0x33FFFFFF, 0x0CFFFFFF,
                                                       0x33FFFFFF, 0};
// What an image control without a hover image lays over itself under the pointer.
constexpr uint32_t kHoverOverlayColor = 0xFFFFFFFF;
// Setting 340 (orientation) starts as "none"; the others as 0.
constexpr int32_t kNoOrientation = -1;

// The notification that each navigation action becomes.
struct KEY_NOTIFICATION {
  uint32_t action;
  uint32_t code;
};
constexpr KEY_NOTIFICATION kKeyNotifications[] = {
    {kActionLeft, kNotifyLeft}, {kActionRight, kNotifyRight},   {kActionUp, kNotifyUp},
    {kActionDown, kNotifyDown}, {kActionPageUp, kNotifyPageUp}, {kActionPageDown, kNotifyPageDown},
    {kActionNext, kNotifyNext}, {kActionHome, kNotifyHome},     {kActionEnd, kNotifyEnd},
};

// The widget roles of the image keys, in key order.
struct ROLE_KEYS {
  WidgetRole role;
  // An image is named in one of two ways: a reference GUID that suffices by itself and is shown
  // with id 0, or the pair of file GUID and id, which counts only once the id is not zero.
  uint32_t reference;
  uint32_t file;
  uint32_t id;
};
constexpr ROLE_KEYS kImageKeys[] = {
    {kRoleNormal, kAttrImageNormal, kAttrImageFileNormal, kAttrImageIdNormal},
    {kRoleFocused, kAttrImageFocused, kAttrImageFileFocused, kAttrImageIdFocused},
    {kRoleHover, kAttrImageHover, kAttrImageFileHover, kAttrImageIdHover},
    {kRoleHoverFocused, kAttrImageHoverFocused, kAttrImageFileHoverFocused,
     kAttrImageIdHoverFocused},
};

struct COLOR_KEY {
  uint32_t key;
  WidgetRole role;
};
constexpr COLOR_KEY kTextColorKeys[] = {
    {kAttrForegroundColor, kRoleNormal},
    {kAttrTextColorFocused, kRoleFocused},
    {kAttrTextColorDisabled, kRoleDisabled},
    {kAttrTextColorHover, kRoleHover},
    {kAttrTextColorHoverFocused, kRoleHoverFocused},
};
constexpr COLOR_KEY kBackgroundColorKeys[] = {
    {kAttrBackgroundColor, kRoleNormal},
    {kAttrBackgroundFocused, kRoleFocused},
    {kAttrBackgroundDisabled, kRoleDisabled},
    {kAttrBackgroundHover, kRoleHover},
    {kAttrBackgroundHoverFocused, kRoleHoverFocused},
};

// Writes the role only on a match, so the caller may read it only after a true result. The
// parameter type fixes the table length at kWidgetRoles: a new role needs a row in both colour
// tables or the calls no longer compile.
bool FindColorRole(const COLOR_KEY (&keys)[kWidgetRoles], uint32_t key, WidgetRole* role) {
  for (const COLOR_KEY& entry : keys) {
    if (entry.key == key) {
      *role = entry.role;
      return true;
    }
  }
  return false;
}

bool AttributeFlag(const ATTRIBUTE_NODE& node) { return AttributeValue<uint8_t>(node) != 0; }

}  // namespace

// Reads the accent colour from gPalette, so the palette must exist before the first widget is
// made. The box starts with fill and frame colour 0; the role colours set here reach it only with
// the first UpdateAppearance.
CWidget::CWidget(CView* parent)
    : CWidgetCore(parent), move_animator_(kMoveAnimationMs, EaseInCubic, this) {
  SetContentOffset(0, 0);
  SetBoxFillColor(0);
  SetBoxFrameColor(0);
  SetCornerRadius(0);
  SetBoxInset(kWidgetBoxInset);
  CView* view = GetView();
  view->SetDrawShadow(false);
  view->SetDrawFrame(false);
  view->SetDrawFill(false);
  view->SetAcceptsPointer(true);
  std::fill(std::begin(text_colors_), std::end(text_colors_), 0);
  text_colors_[kRoleNormal] = kDefaultTextColor;
  // Roles left at 0 have no frame colour of their own and keep the one that is showing when they
  // are entered.
  std::fill(std::begin(border_colors_), std::end(border_colors_), 0);
  border_colors_[kRoleNormal] = kDefaultBorderColor;
  border_colors_[kRoleFocused] = gPalette->accent;
  border_colors_[kRoleHover] = gPalette->accent;
  std::copy(std::begin(kDefaultFillColors), std::end(kDefaultFillColors), fill_colors_);
  for (int role = 0; role < kWidgetRoles; ++role) {
    // Id 0 marks the entry as empty, while the GUID is already the front-end set, so an attribute
    // list that gives just an id picks a picture from that set.
    images_[role] = {kFrontEndImageSetGuid, 0};
    icons_[role] = {kFrontEndImageSetGuid, 0};
  }
  std::fill(std::begin(settings_), std::end(settings_), 0);
  settings_[0] = kNoOrientation;
}

// Binding.

void CWidget::SetValue(const void* value, UINTN size) { value_.Assign(value, size); }

// Only the normal state enables the view. Every state other than normal and hidden therefore
// leaves it visible but disabled.
void CWidget::SetState(uint32_t state) {
  state_ = state;
  GetView()->SetVisible(state != kWidgetHidden);
  GetView()->SetEnabled(state == kWidgetNormal);
}

void CWidget::SetStateAndAppearance(uint32_t state) {
  // The base state: controls whose SetState is this one must not come back here.
  CWidget::SetState(state);
  // A hidden widget keeps its old colours; they are brought up to date when a later call here
  // makes it visible.
  if (state != kWidgetHidden) UpdateAppearance();
}

void CWidget::SetFocusable(bool focusable) { GetView()->SetFocusable(focusable); }

// Does nothing unless the view is already focusable, so SetFocusable or the focusable attribute
// has to come first. A widget that is not in the normal state is still registered, with false as
// the second argument.
void CWidget::RegisterFocusable() {
  if (GetView()->IsFocusable()) {
    CApplication::GetInstance()->RegisterFocusable(GetView(), state_ == kWidgetNormal);
  }
}

// The order of the tests is the priority. Disabled beats the pointer and the focus, and the
// combined role must be tested before the single ones: with hover and focus both set, testing
// hover first would make kRoleHoverFocused unreachable.
WidgetRole CWidget::CurrentRole() const {
  if (state_ == kWidgetDisabled) return kRoleDisabled;
  if (hover_ && focused_) return kRoleHoverFocused;
  if (hover_) return kRoleHover;
  if (focused_) return kRoleFocused;
  return kRoleNormal;
}

// A role colour of 0 means "no change", not "transparent". With the defaults, a hovered widget has
// the accent frame; when it also gains focus, the hover-focused frame colour is 0, so the accent
// frame stays. The view is invalidated at most once, and not at all when both colours already
// match.
void CWidget::UpdateAppearance() {
  const WidgetRole role = CurrentRole();
  bool changed = false;
  if (const uint32_t frame = border_colors_[role]; frame != 0 && frame != GetBoxFrameColor()) {
    SetBoxFrameColor(frame);
    changed = true;
  }
  if (const uint32_t fill = fill_colors_[role]; fill != 0 && fill != GetBoxFillColor()) {
    SetBoxFillColor(fill);
    changed = true;
  }
  if (changed) GetView()->Invalidate();
}

// The event lives on this stack frame, so a callback must copy what it needs and not keep the
// pointer.
void CWidget::Report(int32_t code, int32_t* extra) {
  if (callback_ == nullptr) return;
  WIDGET_EVENT event = {code};
  callback_(callback_context_, &event, extra);
}

// Stricter than Report: without a context, or while the view is not focusable, the event is
// dropped silently.
void CWidget::ReportIfActive(int32_t code, int32_t* extra) {
  if (HasContext() && GetView()->IsFocusable()) Report(code, extra);
}

// Attributes.

void CWidget::ApplyAttributes(const ATTRIBUTE_NODE* list) {
  // What an earlier list gave is dropped; the file GUIDs and ids stay until a node replaces them.
  std::fill(std::begin(has_image_reference_), std::end(has_image_reference_), false);
  // The typeface GUID itself stays in place; only the flag says whether it counts.
  has_typeface_ = false;
  // The widget keeps the pointer to the list, not a copy of the nodes.
  attribute_list_ = list;
  for (const ATTRIBUTE_NODE* node = list; node != nullptr && node->key != kAttrEnd;
       node = node->next) {
    ApplyAttribute(*node);
  }
}

// The lookups run from the role tables through the key ranges to the single keys, and the first
// match ends the search. An unknown key is ignored, which lets a list carry keys meant for a
// particular control.
void CWidget::ApplyAttribute(const ATTRIBUTE_NODE& node) {
  CView* view = GetView();
  const uint32_t key = node.key;
  const auto color = AttributeValue<uint32_t>(node);
  WidgetRole role;
  if (FindColorRole(kTextColorKeys, key, &role)) {
    text_colors_[role] = color;
    // Only the normal role's colour goes to the view as well; the other roles are just stored.
    if (key == kAttrForegroundColor) view->SetForegroundColor(color);
    return;
  }
  if (FindColorRole(kBackgroundColorKeys, key, &role)) {
    background_colors_[role] = color;
    if (key == kAttrBackgroundColor) view->SetBackgroundColor(color);
    return;
  }
  for (const ROLE_KEYS& keys : kImageKeys) {
    if (key == keys.reference) {
      image_references_[keys.role] = AttributeValue<EFI_GUID>(node);
      has_image_reference_[keys.role] = true;
      // The picture is put on the view whatever role it belongs to, so with several references in
      // a list the last one is what the view holds afterwards.
      view->SetImage(image_references_[keys.role], 0);
      return;
    }
    if (key == keys.file) {
      images_[keys.role].file = AttributeValue<EFI_GUID>(node);
      // File and id may come in either order. File first: the id is still 0, so nothing is shown
      // until the id node arrives. Id first: the picture is taken from the GUID stored so far,
      // then replaced when the file node arrives.
      ShowRoleImage(keys.role);
      return;
    }
    if (key == keys.id) {
      images_[keys.role].id = AttributeValue<uint16_t>(node);
      ShowRoleImage(keys.role);
      return;
    }
  }
  // In this and the following ranges the distance from the first key is the array index, so the
  // keys must stay consecutive and in the order of the array they fill.
  if (key >= kAttrIconFileFirst && key <= kAttrIconFileLast) {
    icons_[key - kAttrIconFileFirst].file = AttributeValue<EFI_GUID>(node);
    return;
  }
  if (key >= kAttrIconIdFirst && key <= kAttrIconIdLast) {
    icons_[key - kAttrIconIdFirst].id = AttributeValue<uint16_t>(node);
    return;
  }
  if (key >= kAttrBorderColorFirst && key <= kAttrBorderColorLast) {
    // Stored only. Frame and fill colours become visible at the next UpdateAppearance.
    border_colors_[key - kAttrBorderColorFirst] = color;
    return;
  }
  if (key >= kAttrFillColorFirst && key <= kAttrFillColorLast) {
    fill_colors_[key - kAttrFillColorFirst] = color;
    return;
  }
  if (key >= kAttrSettingFirst && key <= kAttrSettingLast) {
    settings_[key - kAttrSettingFirst] = AttributeValue<int32_t>(node);
    return;
  }
  switch (key) {
    case kAttrX:
      view->SetX(AttributeValue<int32_t>(node));
      break;
    case kAttrY:
      view->SetY(AttributeValue<int32_t>(node));
      break;
    case kAttrWidth:
      view->SetWidth(AttributeValue<int32_t>(node));
      break;
    case kAttrHeight:
      view->SetHeight(AttributeValue<int32_t>(node));
      break;
    case kAttrTypeface:
      SetTypeface(AttributeValue<EFI_GUID>(node));
      break;
    case kAttrTextSize:
      text_size_ = AttributeValue<uint32_t>(node);
      break;
    case kAttrAlignment:
      alignment_ = AttributeValue<uint32_t>(node);
      break;
    // The offset goes to the widget's view, the content view and the stored content offset alike.
    // The other axis is read back and passed on unchanged, so the X and Y keys work in either
    // order and one alone does not reset the other.
    case kAttrSecondViewX: {
      const auto offset = AttributeValue<int32_t>(node);
      view->SetOffsetX(offset);
      GetContentView()->SetOffsetX(offset);
      SetContentOffset(offset, GetContentOffsetY());
      break;
    }
    case kAttrSecondViewY: {
      const auto offset = AttributeValue<int32_t>(node);
      view->SetOffsetY(offset);
      GetContentView()->SetOffsetY(offset);
      SetContentOffset(GetContentOffsetX(), offset);
      break;
    }
    case kAttrAlpha:
      view->SetAlpha(AttributeValue<uint8_t>(node));
      break;
    case kAttrFitHeight:
      view->SetFitHeight(AttributeFlag(node));
      break;
    case kAttrFitWidth:
      view->SetFitWidth(AttributeFlag(node));
      break;
    case kAttrFitContent:
      view->SetFitContent(AttributeFlag(node));
      break;
    case kAttrFocusable:
      view->SetFocusable(AttributeFlag(node));
      break;
    case kAttrShowMark:
      view->SetShowMark(AttributeFlag(node));
      break;
    case kAttrDrawFill:
      view->SetDrawFill(AttributeFlag(node));
      break;
    case kAttrDrawFrame:
      view->SetDrawFrame(AttributeFlag(node));
      break;
    case kAttrDrawShadow:
      view->SetDrawShadow(AttributeFlag(node));
      break;
    case kAttrKeyCapture:
      view->SetKeyCapture(AttributeFlag(node));
      break;
    case kAttrFocusPathTextColor:
      focus_path_text_color_ = color;
      break;
    default:
      break;  // read by a control's own ApplyAttributes, or by nobody
  }
}

// A key outside the range gives 0, which a caller cannot tell from a setting that is 0.
int32_t CWidget::GetSetting(uint32_t key) const {
  if (key < kAttrSettingFirst || key > kAttrSettingLast) return 0;
  return settings_[key - kAttrSettingFirst];
}

void CWidget::SetTypeface(const EFI_GUID& typeface) {
  typeface_ = typeface;
  has_typeface_ = true;
}

// Images.

const EFI_GUID* CWidget::GetImageReference(WidgetRole role) const {
  // The pointer leads into the widget's own array: a later attribute or setter for the same role
  // changes the GUID behind it.
  return has_image_reference_[role] ? &image_references_[role] : nullptr;
}

void CWidget::ShowRoleImage(WidgetRole role) {
  if (images_[role].id != 0) GetView()->SetImage(images_[role].file, images_[role].id);
}

// Id 0 selects the reference form, any other id the pair form. Neither form clears the other, and
// where both are present ShowRoleImageOn takes the pair.
void CWidget::SetRoleImage(WidgetRole role, const EFI_GUID& guid, uint16_t id) {
  if (id == 0) {
    image_references_[role] = guid;
    has_image_reference_[role] = true;
  } else {
    images_[role] = {guid, id};
  }
}

// Raises no has_image_ flag, unlike the setters below, because UpdateImageAppearance tests the
// normal role's entries directly.
void CWidget::SetNormalImage(const EFI_GUID& guid, uint16_t id) {
  SetRoleImage(kRoleNormal, guid, id);
}

void CWidget::SetFocusedImage(const EFI_GUID& guid, uint16_t id) {
  SetRoleImage(kRoleFocused, guid, id);
  // Must follow SetRoleImage, since the flag is worked out from the entries which that call has
  // just written.
  has_image_[kRoleFocused] = has_image_reference_[kRoleFocused] || images_[kRoleFocused].id != 0;
}

void CWidget::SetHoverImage(const EFI_GUID& guid, uint16_t id) {
  SetRoleImage(kRoleHover, guid, id);
  has_image_[kRoleHover] = has_image_reference_[kRoleHover] || images_[kRoleHover].id != 0;
}

void CWidget::SetDisabledImage(const EFI_GUID& guid, uint16_t id) {
  SetRoleImage(kRoleDisabled, guid, id);
  has_image_[kRoleDisabled] = has_image_reference_[kRoleDisabled] || images_[kRoleDisabled].id != 0;
}

// Returns false and leaves the view's picture untouched when the role has neither form. It does
// not switch image drawing on; callers do that with SetDrawImage.
bool CWidget::ShowRoleImageOn(CView* view, WidgetRole role) const {
  if (images_[role].id != 0) {
    view->SetImage(images_[role].file, images_[role].id);
  } else if (has_image_reference_[role]) {
    view->SetImage(image_references_[role], 0);
  } else {
    return false;
  }
  return true;
}

// Works with two views: the base carries the normal or disabled picture, the overlay the hover
// look. Hovering leaves the base as it is, so the overlay only has to be cleared to bring the
// earlier look back.
void CWidget::UpdateImageAppearance(CView* base, CView* overlay) {
  if (base == nullptr || overlay == nullptr) return;
  if (!hover_ || state_ == kWidgetDisabled) {
    // The hover look goes with the pointer: the overlay's picture, or its white wash.
    overlay->SetDrawImage(false);
    // The wash colour doubles as the mark that this method put it there. Any other background on
    // the overlay was set by someone else and is kept.
    if (overlay->GetBackgroundColor() == kHoverOverlayColor) overlay->SetBackgroundColor(0);
  }
  if (state_ == kWidgetDisabled) {
    if (has_image_[kRoleDisabled]) {
      base->SetDrawImage(true);
      ShowRoleImageOn(base, kRoleDisabled);
    }
    // Without a disabled picture the base goes on showing what it had.
    return;
  }
  if (hover_) {
    if (has_image_[kRoleHover]) {
      overlay->SetDrawImage(true);
      ShowRoleImageOn(overlay, kRoleHover);
    } else if (overlay->GetBackgroundColor() != kHoverOverlayColor) {
      overlay->SetBackgroundColor(kHoverOverlayColor);
    }
    return;
  }
  if (images_[kRoleNormal].id != 0 || has_image_reference_[kRoleNormal]) {
    base->SetDrawImage(true);
    ShowRoleImageOn(base, kRoleNormal);
  }
}

// Keys and focus lists.

CHAR16 CWidget::GetLastKeyChar() const {
  return CApplication::GetInstance()->GetLastKey().unicode_char;
}

uint16_t CWidget::GetLastKeyScanCode() const {
  return CApplication::GetInstance()->GetLastKey().scan_code;
}

const KEY_CODE_DATA* CWidget::GetLastKeyData(bool want_shift_state) const {
  const CApplication* application = CApplication::GetInstance();
  // Null tells the caller that shift state was asked for but cannot be had without the key code
  // protocol. Otherwise the result points to the application's record of the last key, not to a
  // copy made here.
  if (want_shift_state && !application->HasKeyCodeProtocol()) return nullptr;
  return &application->GetLastKey();
}

void CWidget::QueryFocusList(uint32_t kind, CView** found) const {
  CApplication::GetInstance()->FindFocusable(kind, found);
}

void CWidget::ReorderFocusList(CView* const* views, uint32_t count) const {
  CApplication::GetInstance()->ReorderFocusables(views, count);
}

void CWidget::InsertIntoFocusList(CView* anchor, CView* const* views, uint32_t count) const {
  CApplication::GetInstance()->InsertFocusablesAfter(anchor, views, count);
}

void CWidget::RemoveFromFocusList(CView* anchor, CView* const* views, uint32_t count) const {
  CApplication::GetInstance()->RemoveFocusablesAfter(anchor, views, count);
}

// True means that the action was turned into a notification. False, for an action missing from the
// table, lets the caller deal with the key in another way.
bool CWidget::HandleKey(uint32_t action) {
  for (const KEY_NOTIFICATION& entry : kKeyNotifications) {
    if (entry.action == action) {
      GetView()->PostNotify(entry.code);
      return true;
    }
  }
  return false;
}

// Pointer and focus.

bool CWidget::ActsOnPointer() const {
  // The hand and arrow cursors are shown only for a widget that could respond: one with a
  // callback, a context and a focusable view.
  return callback_ != nullptr && HasContext() && GetView()->IsFocusable();
}

void CWidget::ShowPointerImage(uint16_t image) const {
  // There may be no cursor view, and then there is no picture to change.
  if (CView* cursor = CRedrawManager::GetInstance()->GetCursorView()) {
    cursor->SetImage(kFrontEndImageSetGuid, image);
  }
}

void CWidget::OnPointerOver(const POINTER_EVENT& event) {
  // Repeated pointer events over the same widget stop here, so one visit posts a single enter
  // notification.
  if (hover_) return;
  hover_ = true;
  GetView()->PostNotify(kNotifyPointerEnter);
  if (ActsOnPointer()) ShowPointerImage(kHandCursorImage);
}

void CWidget::OnPointerLeave(const POINTER_EVENT& event) {
  hover_ = false;
  GetView()->PostNotify(kNotifyPointerLeave);
  if (ActsOnPointer()) ShowPointerImage(kArrowCursorImage);
}

void CWidget::OnFocusIn() {
  focused_ = true;
  // Set before the notification is posted. OnFocusOut does not clear it, so it goes on naming this
  // view until something else sets it.
  gFocusChainView = GetView();
  GetView()->PostNotify(kNotifyFocusIn);
}

void CWidget::OnFocusOut() {
  focused_ = false;
  GetView()->PostNotify(kNotifyFocusOut);
}

void CWidget::EnterAndUpdate(const POINTER_EVENT& event) {
  // The hover test is needed here too: OnPointerOver would return early by itself, but
  // UpdateAppearance would then still run for each further pointer event.
  if (state_ != kWidgetNormal || hover_) return;
  // The qualified name runs the base handler even when a control has its own version, which may be
  // the caller of this method; an unqualified call could then recurse without end. The other
  // AndUpdate methods do the same.
  CWidget::OnPointerOver(event);
  UpdateAppearance();
}

void CWidget::LeaveAndUpdate(const POINTER_EVENT& event) {
  if (state_ != kWidgetNormal) return;
  CWidget::OnPointerLeave(event);
  UpdateAppearance();
}

void CWidget::FocusInAndUpdate() {
  CWidget::OnFocusIn();
  UpdateAppearance();
}

void CWidget::FocusOutAndUpdate() {
  CWidget::OnFocusOut();
  UpdateAppearance();
}

void CWidget::OnNotify(uint32_t code) {
  // Focus changes travel up to the nearest enclosing widget; nothing else does.
  if (code == kNotifyFocusSetByProgram || code == kNotifyFocusIn || code == kNotifyFocusOut) {
    GetView()->PostNotify(code);
  }
}

void CWidget::OnMarkChanged() { on_focus_path_ = GetView()->IsMarked(); }

// Scrolling into view.

int32_t CWidget::ScrollEnd(CView* child, CView* viewport, int32_t start, int32_t margin,
                           ScrollAxis axis, ScrollEdge edge) const {
  // The result is the position of the content, not of the child. It is the start position plus the
  // distance the child has to travel on screen, which holds as long as the child moves along with
  // the content. The start must therefore be the content's position at the time the screen
  // positions are read.
  const bool vertical = axis == kScrollVertical;
  const int32_t viewport_at = vertical ? viewport->GetScreenY() : viewport->GetScreenX();
  const int32_t viewport_length = vertical ? viewport->GetHeight() : viewport->GetWidth();
  const int32_t child_at = vertical ? child->GetScreenY() : child->GetScreenX();
  const int32_t child_length = vertical ? child->GetHeight() : child->GetWidth();
  // Puts the child's near edge one margin inside the viewport's. With start -40, viewport at 100,
  // child at 70 and margin 10 the result is 0: the content moves by 40 and the child lands at 110.
  if (edge == kScrollToStart) return margin + start + viewport_at - child_at;
  // Puts the child's far edge one margin before the viewport's. With start 0, a viewport at 100 of
  // length 300, a child at 420 of length 50 and margin 10 the result is -80: the child lands at
  // 340 and ends at 390, 10 short of 400.
  return start + viewport_length + viewport_at - margin - child_at - child_length;
}

void CWidget::ScrollToItemAnimated(CView* content, CView* child, CView* viewport, int32_t margin,
                                   ScrollAxis axis, ScrollEdge edge) {
  if (content == nullptr || child == nullptr || viewport == nullptr) return;
  if (edge != kScrollToStart && edge != kScrollToEnd) return;
  moved_view_ = content;
  // Both axes begin with end equal to start; only the scrolled axis gets a new end below, so the
  // other one holds still during the animation.
  move_start_x_ = move_end_x_ = content->GetX();
  move_start_y_ = move_end_y_ = content->GetY();
  if (axis == kScrollVertical) {
    move_end_y_ = ScrollEnd(child, viewport, move_start_y_, margin, axis, edge);
  } else {
    move_end_x_ = ScrollEnd(child, viewport, move_start_x_, margin, axis, edge);
  }
  // Already there: every step would put the content where it is and paint it again unchanged.
  if (move_end_x_ == move_start_x_ && move_end_y_ == move_start_y_ && !move_animator_.IsRunning()) {
    return;
  }
  // Also reached when an earlier scroll is still running: the new one begins from wherever the
  // content has got to.
  move_animator_.Start();
}

// Moves vertically and at once, without going through the animator or its stored positions.
void CWidget::ScrollToItem(CView* content, CView* child, CView* viewport, int32_t margin,
                           ScrollEdge edge) {
  if (content == nullptr || child == nullptr || viewport == nullptr) return;
  if (edge != kScrollToStart && edge != kScrollToEnd) return;
  content->SetY(ScrollEnd(child, viewport, content->GetY(), margin, kScrollVertical, edge));
}

// Only stores the ends of a vertical move for the animation steps to use. It neither moves the
// content nor starts the animator.
void CWidget::RecordScroll(CView* content, int32_t from_y, int32_t to_y) {
  if (content == nullptr) return;
  moved_view_ = content;
  move_start_x_ = move_end_x_ = content->GetX();
  move_start_y_ = from_y;
  move_end_y_ = to_y;
}

void CWidget::OnAnimationStep(uint32_t argument, double eased) { OnMoveAnimationStep(eased); }

void CWidget::OnMoveAnimationStep(double eased) {
  CView* moved = moved_view_;
  // With no view to move there is nothing left to animate, so the animator is stopped instead of
  // ticking on.
  if (moved == nullptr) {
    move_animator_.Stop();
    return;
  }
  // Each step is computed from the fixed start, not from the previous step, so rounding does not
  // add up and a value of 1.0 lands exactly on the end. The cast cuts toward zero: from 0 to -75
  // at 0.5 gives -37.
  moved->SetPosition(move_start_x_ + static_cast<int32_t>((move_end_x_ - move_start_x_) * eased),
                     move_start_y_ + static_cast<int32_t>((move_end_y_ - move_start_y_) * eased));
}
