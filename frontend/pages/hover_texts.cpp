/*
 * Shows one shared tooltip, taken from the root element, for buttons that explain themselves. The
 * button callbacks read their call number: a press runs the action, a leave puts the tooltip
 * behind the other views, and other values count as the pointer entering. Before showing a text
 * they compare the pointer's position with the screen size, because ShowHoverText places the box
 * without checking.
 */
#include "frontend/pages/hover_texts.h"

#include "browser/engine/hii_string.h"
#include "browser/lib/pool.h"
#include "frontend/exit_actions.h"
#include "frontend/node_widgets.h"
#include "frontend/pages/language_popup.h"
#include "frontend/string_tokens.h"
#include "frontend/window_stack.h"
#include "gui/framework/redraw_manager.h"
#include "gui/framework/root_element.h"
#include "gui/framework/tooltip.h"
#include "gui/framework/view.h"

namespace {

CTooltip* Tooltip() { return static_cast<CTooltip*>(CRootElement::GetInstance()->GetTooltip()); }

// Places the tooltip below the pointer with the text of `token`.
void ShowHoverText(int32_t x, int32_t y, uint16_t token, int32_t width = kHoverTextWidth) {
  CTooltip* tooltip = Tooltip();
  if (tooltip == nullptr) return;
  CView* view = tooltip->GetView();
  view->SetPosition(x, y + kHoverTextDrop);
  view->SetWidth(width);
  view->SetHeight(kHoverTextHeight);
  view->SetVisible(true);
  CHAR16* text = GetHiiString(kEngineOwnPackage, token, nullptr);
  tooltip->SetText(text);
  FreePoolBuffer(text);
  // HideHoverText only sends the view to the back and leaves it visible, so each showing has to
  // raise it again.
  view->BringToFront();
}

void PointerPosition(int32_t* x, int32_t* y) {
  // With no cursor view the position is 0, 0, and the text then appears at the top left, 32 down.
  CView* cursor = CRedrawManager::GetInstance()->GetCursorView();
  *x = cursor != nullptr ? cursor->GetScreenX() : 0;
  *y = cursor != nullptr ? cursor->GetScreenY() : 0;
}

EFI_STATUS LanguageButton(ITEM_RECORD* record, INTN call) {
  if (call == kButtonPressed) {
    // Kept before the popup opens, because choosing a language may give the focus back to this
    // record.
    RememberReturnFocus(record);
    OpenLanguagePopup();
    // Opening rebuilds the popup's tree, so the new view can be placed only afterwards.
    PlaceLanguagePopup(record);
    return EFI_SUCCESS;
  }
  if (call == kPointerLeft) {
    HideHoverText();
    return EFI_SUCCESS;
  }
  int32_t x, y;
  PointerPosition(&x, &y);
  const CRootElement* root = CRootElement::GetInstance();
  // The 57 below the pointer is the drop of 32 plus the height of 25. On a screen 1024 wide, x =
  // 908 still shows the text (1023), while 909 does not.
  if (x + kHoverRoomX < root->GetScreenWidth() && y + kHoverRoomY < root->GetScreenHeight()) {
    ShowHoverText(x, y, kStrLanguageHover);
  } else if (CTooltip* tooltip = Tooltip()) {
    tooltip->GetView()->BringToFront();
  }
  return EFI_SUCCESS;
}

}  // namespace

void HideHoverText() {
  if (CTooltip* tooltip = Tooltip()) {
    tooltip->GetView()->SendToBack();
    tooltip->GetView()->Invalidate();
  }
}

void ShowHoverTextAtPointer(uint16_t token, int32_t width) {
  int32_t x, y;
  PointerPosition(&x, &y);
  const CRootElement* root = CRootElement::GetInstance();
  // The caller's width replaces kHoverRoomX here: a box 150 wide on a screen of 1024 needs x below
  // 874.
  if (x + width < root->GetScreenWidth() && y + kHoverRoomY < root->GetScreenHeight()) {
    ShowHoverText(x, y, token, width);
  } else if (CTooltip* tooltip = Tooltip()) {
    tooltip->GetView()->BringToFront();
  }
}

EFI_STATUS OnLanguageButton(ITEM_RECORD* record, INTN call) { return LanguageButton(record, call); }
EFI_STATUS OnQxLanguageButton(ITEM_RECORD* record, INTN call) {
  return LanguageButton(record, call);
}

EFI_STATUS OnHotKeysButton(ITEM_RECORD*, INTN call) {
  if (call == kButtonPressed) {
    ShowGeneralHelp();
    return EFI_SUCCESS;
  }
  if (call == kPointerLeft) {
    HideHoverText();
    return EFI_SUCCESS;
  }
  int32_t x, y;
  PointerPosition(&x, &y);
  const CRootElement* root = CRootElement::GetInstance();
  if (x + kHoverRoomX >= root->GetScreenWidth() || y + kHoverRoomY >= root->GetScreenHeight()) {
    // The text is moved left rather than dropped: on a screen 1024 wide it starts at 899 and ends
    // at 1014.
    x = root->GetScreenWidth() - kHoverRightInset;
  }
  ShowHoverText(x, y, kStrHotKeysHover);
  return EFI_SUCCESS;
}
