// An ordered list on a setup page (the order of the boot device classes, for one): its entries
// in their stored order as one line, and the user's reordering, in which the entry chosen from
// the list comes first and the others keep their order. Choosing the entries from the last one
// wanted to the first gives any order.
#pragma once

#include <cstdint>
#include <string>

#include "browser/engine/setup_data_records.h"
#include "uefi/base.h"

// The stored bytes of the list: its element width times its containers; 0 when it has none.
UINTN OrderedListBytes(const CONTROL_RECORD* control);
// The names of the entries in the order `stored` gives them (the list's bytes), separated by
// commas; options that `stored` does not name follow in their own order.
std::u16string OrderedListText(const CONTROL_RECORD* control, const uint8_t* stored);
// The same for the working values.
std::u16string OrderedListText(const CONTROL_RECORD* control);
// The entry at `position` of the shown order moves to the front of the working values; true
// when a new order was written.
bool PutFirstOfOrder(const CONTROL_RECORD* control, UINTN position);
// Shows the entries in their order; the one chosen moves to the front. True when a new order
// was written.
bool ChooseFirstOfOrder(const CONTROL_RECORD* control);
