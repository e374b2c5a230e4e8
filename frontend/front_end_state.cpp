#include "frontend/front_end_state.h"

EFI_GRAPHICS_OUTPUT_PROTOCOL* gGop = nullptr;
uint32_t gScreenWidth = 0;
uint32_t gScreenHeight = 0;
POINTER_DEVICE_PROTOCOL* gPointerDevice = nullptr;

ITEM_NODE* gFrontPageTree = nullptr;
ITEM_NODE* gConfirmDialog = nullptr;
ITEM_NODE* gBootOrderPopupTree = nullptr;
ITEM_NODE* gPasswordDialogTree = nullptr;
ITEM_NODE* gBbsPopupTree = nullptr;
ITEM_NODE* gListPopupTree = nullptr;
ITEM_NODE* gProgressTree = nullptr;
ITEM_NODE gBackdropNode = {};
ITEM_NODE* gMainPagesRoot = nullptr;

uint8_t gSetupPagesEntered = 0;
uint8_t gSetupByte453 = 0;
char gLanguageAtEntry[kLanguageCodeSize] = {};
