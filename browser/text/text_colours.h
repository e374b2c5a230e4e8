// The colours of the text-mode screens as HOOK_GET_COLORS hands them out: fifteen bytes, numbered
// from 1 in the hook's argument order.
#pragma once

#include "uefi/base.h"

// The outputs that the boxes and popups use.
inline constexpr UINTN kColourSelectedBackground = 5;
inline constexpr UINTN kColourSelectedForeground = 6;
inline constexpr UINTN kColourNormalBackground = 7;
inline constexpr UINTN kColourNormalForeground = 8;
inline constexpr UINTN kColourPopupForeground = 14;
inline constexpr UINTN kColourPopupBackground = 15;

// One output of the hook (0 when no handler gives it).
uint8_t GetTextColour(UINTN output);
