// The state of one run of the graphical front end: the screen it drew on, the pointer device, the
// shared windows built at every start, and what the run asks of its end (a system reset).
#pragma once

#include <cstdint>

#include "frontend/item_tree.h"
#include "uefi/graphics_output.h"
#include "uefi/pointer_device.h"

extern EFI_GRAPHICS_OUTPUT_PROTOCOL* gGop;
extern uint32_t gScreenWidth;
extern uint32_t gScreenHeight;
extern POINTER_DEVICE_PROTOCOL* gPointerDevice;

// The windows built at every start.
extern ITEM_NODE* gFrontPageTree;
extern ITEM_NODE* gConfirmDialog;
extern ITEM_NODE* gBootOrderPopupTree;
extern ITEM_NODE* gPasswordDialogTree;
extern ITEM_NODE* gBbsPopupTree;
extern ITEM_NODE* gListPopupTree;
extern ITEM_NODE* gProgressTree;
// The full-screen black page behind the boot menu and while the setup pages are built.
extern ITEM_NODE gBackdropNode;
// The root of the Advanced mode's frame, tabs and pages.
extern ITEM_NODE* gMainPagesRoot;

// The page node shown in the Advanced mode now.
extern ITEM_NODE* gCurrentPageNode;

// The engine's tables were built by this run's first entry into the pages.
extern uint8_t gSetupPagesEntered;
// A changed setting or an Exit action asks for a reset when the front end ends: the engine's
// gResetRequired (browser/variables/variable_cache.h), which its saves and defaults set too.
// "Setup" byte 453: drop the brand image row from the windows that carry one.
extern uint8_t gSetupByte453;
inline constexpr UINTN kLanguageCodeSize = 20;
// The engine's language as it was when this run first entered the pages.
extern char gLanguageAtEntry[kLanguageCodeSize];

// The front end's own GUIDs.
inline constexpr EFI_GUID kSetupVariableGuid = {
    0xEC87D643, 0xEBA4, 0x4BB5, {0xA1, 0xE5, 0x3F, 0x3E, 0x36, 0xB2, 0x0D, 0xA9}};
inline constexpr UINTN kSetupVariableSize = 455;
