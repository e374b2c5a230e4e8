// The state of one run of the graphical front end: the screen it drew on, the pointer device, the
// shared windows built at every start, and what the run asks of its end (a system reset).
#pragma once

#include <cstdint>

#include "frontend/item_tree.h"
#include "uefi/board_contract.h"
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
// SetupChanges().reset_required (browser/variables/setup_changes.h), which its saves and defaults
// set too.
// "Setup" byte 453: drop the brand image row from the windows that carry one.
extern uint8_t gSetupByte453;
inline constexpr UINTN kLanguageCodeSize = 20;
// The engine's language as it was when this run first entered the pages.
extern char gLanguageAtEntry[kLanguageCodeSize];

// The vendor GUID of the setup utility's own variables: "BiosEventLog", "QPick",
// "CheckFavDelAll" and the factory's "FTMActiveFlag".
inline constexpr EFI_GUID kSetupUtilityVariableGuid = {
    0x4034591C, 0x48EA, 0x4CDC, {0x86, 0x4F, 0xE7, 0xCB, 0x61, 0xCF, 0xD0, 0xF2}};
