// A frame of a text-mode setup page: the scrolling column of the page's controls, made through
// the control map, with the focus moving between the controls that can take it; or one of the
// page's text frames (titles, help, key legend), which shows a wrapped text.
#pragma once

#include "browser/text/text_object.h"
#include "browser/text/text_page_layout.h"

struct PAGE_OBJECT;

inline constexpr uint16_t kNoFocusedControl = 0xFFFF;

struct FRAME_OBJECT {
  OBJECT_BASE object;
  FRAME_LAYOUT layout;
  PAGE_OBJECT* page;
  OBJECT_BASE** controls;  // owned, with the controls
  uint16_t control_count;
  uint16_t capacity;
  uint16_t focused;      // kNoFocusedControl when none has the focus
  uint16_t first_shown;  // the scroll position: the first control drawn
  CHAR16* text;          // owned: what a text frame shows
};

struct FRAME_METHODS {
  OBJECT_METHODS object;
  // Makes and places the control of `record` below the frame's other controls.
  EFI_STATUS (*add_control)(OBJECT_BASE* frame, const CONTROL_RECORD* record);
};

extern const FRAME_METHODS gFrameObjectMethods;

EFI_STATUS FrameCreate(OBJECT_BASE** object);
// Takes its layout; Initialize of the class copies it from here.
void SetFrameLayout(FRAME_OBJECT* frame, const FRAME_LAYOUT& layout, PAGE_OBJECT* page);
// Replaces a text frame's text by a copy.
void SetFrameText(FRAME_OBJECT* frame, const CHAR16* text);
// The control with the focus, or null.
OBJECT_BASE* FocusedControl(const FRAME_OBJECT* frame);
// Gives the focus to the first control that takes it.
void FocusFirstControl(FRAME_OBJECT* frame);
