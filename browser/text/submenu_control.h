// The submenu of a text-mode page: a marked prompt that opens its target page on Enter, or
// carries out the special action (a boot entry, a tool) that its condition names.
#pragma once

#include "browser/text/page_control.h"

enum SUBMENU_STYLE : uint8_t {
  kSubmenuMarked = 0,  // every submenu the frame builds
  kSubmenuValue = 1,   // the prompt, and "[Press Enter]" in the value column
  kSubmenuBlank = 2,   // the marker left blank
};

struct SUBMENU_CONTROL {
  CONTROL_BASE control;
  uint8_t prompt_focused_foreground;
  uint8_t prompt_foreground;
  uint8_t value_offset;
  uint8_t style;  // SUBMENU_STYLE
  uint8_t selected_foreground;
  uint8_t selected_background;
  uint8_t normal_foreground;
  uint8_t normal_background;
  uint8_t refresh_countdown;
};

extern const CONTROL_METHODS gSubmenuControlMethods;

EFI_STATUS SubmenuCreate(OBJECT_BASE** object);
