// The "Boot Menu" that F8 and the "Boot Menu(F8)" button open on the QX page: the enabled entries
// of the boot list, legacy groups expanded into their devices. Choosing one boots it at once;
// when the booted image returns, the screen and the pointer come back as they were and the QX
// page is shown again. Without any entry a message says that nothing can be booted.
#pragma once

#include <cstdint>
#include <vector>

#include "frontend/item_tree.h"
#include "uefi/base.h"

extern ITEM_NODE* gBootMenuTree;

// The window's tree from its table; null when out of memory.
ITEM_NODE* BuildBootMenuPopup();
// The list's callback: kFillListRows fills the rows, any other value is the chosen row.
EFI_STATUS OnBootMenuItem(ITEM_RECORD* record, INTN request);
// The button's callback and the popup's way back: the return tree without a focus item.
EFI_STATUS ShowReturnWindow(ITEM_RECORD* record, INTN argument);
// Builds and shows the popup, or the message when there is nothing to boot.
EFI_STATUS OpenBootMenu(ITEM_RECORD* record, INTN argument);
// The boot-list entry of each row the list shows now, in row order.
const std::vector<UINTN>& BootMenuEntries();
