// The language popup that opens under the language button: the driver's languages in a list; a
// choice is written at once and every tree is shown in the new language.
#pragma once

#include "frontend/item_tree.h"
#include "uefi/base.h"

extern ITEM_NODE* gLanguagePopupTree;

// Builds the popup, freeing one built before.
EFI_STATUS BuildLanguagePopup();
void OpenLanguagePopup();
// Places the popup just below the button that opened it.
void PlaceLanguagePopup(const ITEM_RECORD* button);
// The list's callback: -1 fills the list, a row index chooses that language.
EFI_STATUS OnLanguageChosen(ITEM_RECORD* list_item, INTN request);
