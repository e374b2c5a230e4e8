// The one-of and check-box question of a text-mode page: its prompt on the left, "[option]" in
// the value column, Plus and Minus step through the options and Enter opens them in a popup list.
// The boot and driver order one-ofs report a neighbouring entry rather than the next option.
#pragma once

#include "browser/text/page_control.h"

struct POPUP_LIST_CONTROL;

struct ONE_OF_ENTRY {
  uint16_t token;
  uint64_t value;
};

struct ONE_OF_CONTROL {
  CONTROL_BASE control;
  uint16_t prompt_token;
  uint8_t prompt_focused_foreground;
  uint8_t prompt_foreground;
  uint16_t value_offset;
  uint8_t selected_foreground;
  uint8_t selected_background;
  uint8_t value_foreground;
  POPUP_LIST_CONTROL* popup;
  uint8_t popup_closed;
  uint8_t popup_chose;  // the popup closed with a choice
  EFI_HII_HANDLE option_handle;
  uint16_t selected;
  uint16_t option_count;
  uint16_t interactive;
  uint16_t question_id;
  ONE_OF_ENTRY* options;  // owned
  uint8_t refresh_countdown;
};

extern const CONTROL_METHODS gOneOfControlMethods;

EFI_STATUS OneOfCreate(OBJECT_BASE** object);
EFI_STATUS OneOfDestroy(OBJECT_BASE* object, bool free);
EFI_STATUS OneOfInitialize(OBJECT_BASE* object, const CONTROL_RECORD* record);
// Reads the option list again and resizes the options to it. EFI_OUT_OF_RESOURCES.
EFI_STATUS ReloadOneOfOptions(ONE_OF_CONTROL* one_of);
// Selects the option of the cached value; with `fall_back`, a value that matches none is
// replaced by the default, else the smallest option, which is written to the cache.
void SelectCurrentOption(ONE_OF_CONTROL* one_of, bool fall_back);
// Draws the prompt in the prompt column; returns the value colours (or 0 when suppressed).
EFI_STATUS DrawOneOfPrompt(ONE_OF_CONTROL* one_of, uint8_t* value_attribute);
// The tick of the list controls: the refresh count-down while no popup is open and no control of
// the page is active.
EFI_STATUS OneOfTick(ONE_OF_CONTROL* one_of);
// Opens the popup list of the options (in their current order), with the selected one current.
void OpenOneOfPopup(ONE_OF_CONTROL* one_of);
void CloseOneOfPopup(ONE_OF_CONTROL* one_of);
