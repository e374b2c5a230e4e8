// The bar of top-level pages at the top of a text-mode setup page: the page titles side by side,
// in screens that fit the bar, with Left and Right moving to the previous or next page. Below a
// top-level page the bar is frozen on that page's ancestor.
#pragma once

#include "browser/text/page_control.h"

struct PAGE_MENU_ENTRY {
  uint64_t hii_handle;
  uint16_t page_index;
  uint16_t title_token;
};

struct PAGE_MENU_CONTROL {
  CONTROL_BASE control;
  uint8_t current_background;
  uint8_t current_foreground;
  uint16_t entry_count;
  uint16_t current;
  uint8_t frozen;
  uint8_t item_width;
  uint16_t screen_first;
  uint16_t screen_count;
  uint16_t screen_entries;
  uint16_t screens_before;
  PAGE_MENU_ENTRY* entries;  // owned
};

struct PAGE_MENU_METHODS {
  CONTROL_METHODS control;
  EFI_STATUS (*set_item_width)(OBJECT_BASE* object, uint16_t width);
};

// The pages that the bar lists, in their order, when the page fix-up at setup entry prepared
// such a list: form-set GUID, form id and HII handle (0 matches any).
struct PAGE_ORDER_ROW {
  EFI_GUID formset;
  uint16_t form_id;
  uint64_t hii_handle;
};
struct PAGE_ORDER_LIST {
  PAGE_ORDER_ROW* rows;
  uint16_t count;
  uint8_t exists;
};
extern PAGE_ORDER_LIST gPageOrderList;

extern const PAGE_MENU_METHODS gPageMenuControlMethods;

EFI_STATUS PageMenuCreate(OBJECT_BASE** object);
