// The way into and out of the graphical setup. POST and the form browser both enter through
// RunGraphicalSetup: the screen, the pointer device, the framework's roots, the shared windows
// and the fonts come up; the boot menu, the flash utility or the setup pages run; then everything
// is taken down again and, when a setting or an Exit action asked for it, the machine resets.
#pragma once

#include "frontend/item_tree.h"
#include "uefi/graphics_output.h"
#include "uefi/system_table.h"

// Runs setup (or the boot menu, or the flash utility) and returns when it ends. EFI_NOT_FOUND,
// with nothing shown, without graphics output or a pointer device.
EFI_STATUS RunGraphicalSetup();
// The first run that enters the pages builds the engine's tables; the boot popups enter setup
// from the front page through it too.
void EnterSetupPages();
// Builds the Advanced mode that setup left for after the QX page's first frame; without one
// left, does nothing. When it cannot be built, setup ends as it would have at its entry.
void BuildDeferredAdvancedMode();
// Sets the first mode whose horizontal resolution is 1024, whatever its height.
void SetGopMode1024(EFI_GRAPHICS_OUTPUT_PROTOCOL* gop);
// The start, run and end of one front-end run. EFI_NOT_FOUND, with nothing drawn, without
// graphics output or the pointer device.
EFI_STATUS StartGraphicalFrontEnd(EFI_HANDLE image_handle, EFI_SYSTEM_TABLE* system_table);
// F8 at POST: "Please select boot device:", then the boot of the chosen entry.
void ShowPostBootMenu();
// The boot menu's list popup: the enabled boot entries and "Enter Setup". Returns the popup's
// status.
EFI_STATUS BuildBootOverrideList();
// Fill and empty the font table.
void LoadFrontEndResources();
void FreeFrontEndResources();

// The layout scale set at start: screen size over the 1024 x 768 design layout.
void ComputeScreenScale(uint32_t width, uint32_t height);

// The boot modes of the hand-off block that run the flash utility instead of the pages.
inline constexpr uint32_t kBootModeFlashUpdate = 0x12;
inline constexpr uint32_t kBootModeRecovery = 0x20;
