// The QX page's boot priority: one button per shown boot option, in "BootOrder" order, that the
// user drags into another order. Only the shown options move, among the places they hold; hidden
// options and empty entries keep theirs. The new order waits in the pending buffer until the user
// leaves the page or saves.
#pragma once

#include <cstdint>

#include "frontend/item_tree.h"
#include "uefi/base.h"

// The drag list holds this many buttons; later options keep their places.
inline constexpr UINTN kBootPriorityShownLimit = 10;

// Rebuilds the buttons under the list node of `page` from the cached "BootOrder".
void BuildBootPriorityList(ITEM_NODE* page);
// Frees the buttons under the list node.
void FreeBootPriorityList(ITEM_NODE* page);
// The list's value: an ITEM_ORDER_RECORD naming the shown options in order (the caller frees it).
void* BootPriorityListValue(uint32_t* size);
// The drag list's new order: one option number per shown button.
void OnBootPriorityReordered(const uint16_t* order);
// The look of an option's button, by the first node of its path: 1 floppy, 3 optical, 5 USB,
// 2 anything else.
int32_t GetBootDeviceIcon(uint16_t number);
// The list's row handler: the list is what popups return the focus to.
EFI_STATUS OnBootPriorityItem(ITEM_RECORD* record, INTN argument);
// "Switch all": the boot panel takes the whole right column, or gives the tuning panel back.
EFI_STATUS SwitchAllBootPriority(ITEM_RECORD* record, INTN argument);
