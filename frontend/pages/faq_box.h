// The "Search on FAQ" box: a small card with the FAQ picture and a line of advice, shown while the
// pointer is over the button and brought up when it is pressed.
#pragma once

#include "frontend/item_tree.h"
#include "uefi/base.h"

extern ITEM_NODE* gFaqBoxTree;
extern ITEM_NODE* gQxFaqBoxTree;

EFI_STATUS BuildFaqBox();
EFI_STATUS BuildQxFaqBox();
// The button's callback (kPointerEntered, kPointerLeft, kButtonPressed).
EFI_STATUS OnFaqButton(ITEM_RECORD* record, INTN call);
