#include "frontend/pages/language_popup.h"

#include "frontend/node_widgets.h"

ITEM_NODE* gLanguagePopupTree = nullptr;

EFI_STATUS BuildLanguagePopup() { return EFI_UNSUPPORTED; }
void OpenLanguagePopup() {}
EFI_STATUS OnLanguageChosen(ITEM_RECORD*, INTN) { return EFI_UNSUPPORTED; }
