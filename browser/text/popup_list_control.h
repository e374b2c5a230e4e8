// The popup list: a centred list box that serves the POST popup menu and the option list of a
// one-of question. It saves the screen behind it when laid out and restores it when destroyed.
#pragma once

#include "browser/text/box_control.h"
#include "uefi/post_manager.h"

// What a menu shows: the items in display order (visible ones first), each with the index it has
// in the caller's array.
struct POPUP_MENU {
  uint16_t title_token;
  uint16_t help_token;
  UINTN count;
  UINTN hidden_count;
  POST_MENU_ITEM* items;  // display order
  UINTN* caller_indices;  // parallel to items
  CONTROL_RECORD header;
};

inline constexpr UINTN kNoMenuIndex = ~UINTN{0};

struct POPUP_LIST_CONTROL {
  BOX_CONTROL box;  // boxed_title is the menu flag
  SCREEN_BUFFER* saved_screen;
  EFI_HII_HANDLE handle;
  uint16_t current;
  uint16_t first_shown;
  uint16_t last_shown;
  uint16_t count;
  uint16_t* option_tokens;  // owned: an option list's strings, in the order shown
  POST_MENU_ITEM* items;    // owned copy
  UINTN* caller_indices;    // owned copy
  uint8_t scroll_bar;
  uint16_t done;
  uint16_t hidden_count;
};

struct POPUP_LIST_METHODS {
  CONTROL_METHODS control;
  EFI_STATUS (*set_menu)(OBJECT_BASE* object, const POPUP_MENU* menu);
};

extern const POPUP_LIST_METHODS gPopupListControlMethods;

EFI_STATUS PopupListCreate(OBJECT_BASE** object);
// The list calls back with a pointer to the chosen display index, or null for Esc.
//
// Initialize lays the list out for the options of a one-of question; SetMenu for a menu.
// Replaces an option list's strings by `count` tokens in the order to show them.
EFI_STATUS PopupListSetOptions(OBJECT_BASE* object, const uint16_t* tokens, UINTN count);
bool IsSelectableMenuItem(const POST_MENU_ITEM& item);
