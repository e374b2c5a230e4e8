// The ordered-list question of a text-mode page: its entries one per row in their stored order;
// Enter opens them in a popup list in which Plus and Minus (or a pointer drag) move the current
// entry, and closing the popup reports the whole new order.
#pragma once

#include "browser/text/one_of_control.h"

struct ORDERED_LIST_CONTROL {
  ONE_OF_CONTROL one_of;  // its options hold the entries in their current order
  uint8_t drag_armed;
};

extern const CONTROL_METHODS gOrderedListControlMethods;

EFI_STATUS OrderedListCreate(OBJECT_BASE** object);
