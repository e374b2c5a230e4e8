// A hot click of the text-mode setup: a rectangle of the screen (a frame) that calls its handler
// when the pointer acts inside it while the page shown is not modal.
#pragma once

#include "browser/text/text_object.h"

struct HOT_CLICK_ROW {
  uint16_t left;
  uint16_t top;
  uint16_t right;
  uint16_t bottom;
  TEXT_CALLBACK handler;
};

// Three rows for the 100 x 31 screen, three for 80 x 24, and the all-zero end row.
inline constexpr UINTN kHotClickRowCount = 7;
inline constexpr UINTN kHotClicksPerScreen = 3;
extern const HOT_CLICK_ROW gHotClickRows[kHotClickRowCount];

struct HOTCLICK_OBJECT {
  OBJECT_BASE object;
  uint16_t left;
  uint16_t top;
  uint16_t right;
  uint16_t bottom;
};

extern const OBJECT_METHODS gHotClickObjectMethods;

EFI_STATUS HotClickCreate(OBJECT_BASE** object);
void SetHotClickRow(HOTCLICK_OBJECT* hot_click, const HOT_CLICK_ROW& row);
