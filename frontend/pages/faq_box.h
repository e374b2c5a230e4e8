// The "Search on FAQ" box: a small card with the FAQ picture and a line of advice, shown while the
// pointer is over the button and brought up when it is pressed.
#pragma once

#include "frontend/item_tree.h"
#include "uefi/base.h"

extern ITEM_NODE* gFaqBoxTree;
extern ITEM_NODE* gQxFaqBoxTree;

EFI_STATUS BuildFaqBox();
EFI_STATUS BuildQxFaqBox();
// What the pointer and a press do to a built box: over the button it comes to the front, away
// from it it goes behind, and a press shows it over `back`, focused on `focus`.
EFI_STATUS ShowFaqBox(ITEM_NODE* box, INTN call, ITEM_NODE* back, ITEM_RECORD* focus);
// The button's callback (kPointerEntered, kPointerLeft, kButtonPressed).
EFI_STATUS OnFaqButton(ITEM_RECORD* record, INTN call);
