// The hover texts of the buttons that explain themselves: a tooltip below the pointer while it is
// over the button. The buttons' callbacks are called with kPointerEntered, kPointerLeft, and with
// kButtonPressed when pressed.
#pragma once

#include "frontend/item_tree.h"
#include "uefi/base.h"

enum HoverButtonCall : INTN {
  kPointerEntered = 0,
  kPointerLeft = 1,
  kButtonPressed = 2,
};

// The tooltip's size, and how far below the pointer it is placed.
inline constexpr int32_t kHoverTextWidth = 115;
inline constexpr int32_t kHoverTextHeight = 25;
inline constexpr int32_t kHoverTextDrop = 32;
// The room that must be left at the right and bottom edges of the screen.
inline constexpr int32_t kHoverRoomX = 115;
inline constexpr int32_t kHoverRoomY = 57;
// Where the hot-keys text goes when it would not fit: this far left of the right edge.
inline constexpr int32_t kHoverRightInset = 125;

EFI_STATUS OnLanguageButton(ITEM_RECORD* record, INTN call);
EFI_STATUS OnQxLanguageButton(ITEM_RECORD* record, INTN call);
EFI_STATUS OnHotKeysButton(ITEM_RECORD* record, INTN call);
// Takes a hover text away.
void HideHoverText();
// The text of the driver's `token`, `width` wide, below the pointer when the box fits there on
// the screen; the tooltip comes to the front either way.
void ShowHoverTextAtPointer(uint16_t token, int32_t width);
