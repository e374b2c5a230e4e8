// What the engine's entry needs of the POST and boot manager, which lives in a layer above it:
// the POST state, the POST-manager and logo-status interfaces that the entry installs, the text
// geometry set at driver entry, and the console notifications that the entry arms.
#pragma once

#include <cstdint>

#include "browser/hooks/hook_runner.h"
#include "uefi/base.h"
#include "uefi/graphics_output.h"
#include "uefi/post_manager.h"

// 0 driver loaded, 1 text POST screen, 2 quiet-boot logo, 3 POST ready, 4 setup running,
// 5 front end running, 6 boot menu requested, 7 booting.
enum POST_STATE : uint32_t {
  kPostDriverLoaded = 0,
  kPostTextScreen = 1,
  kPostQuietBootLogo = 2,
  kPostReady = 3,
  kPostSetupRunning = 4,
  kPostFrontEndRunning = 5,
  kPostBootMenuRequested = 6,
  kPostBooting = 7,
};
extern POST_STATE gPostState;

// The interfaces that the entry installs; they live as long as the driver.
extern POST_MANAGER_PROTOCOL gPostManagerInterface;
extern BOOT_LOGO_STATUS_PROTOCOL gBootLogoStatusInterface;

// The POST progress bar; the engine's start-up allocates it zeroed, POST fills and draws it.
struct POST_PROGRESS_BAR {
  UINTN x;
  UINTN y;
  UINTN width;  // a whole number of steps
  UINTN height;
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL* background;
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL* border;
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL* fill;
  UINTN step_width;
  UINTN filled_width;
  uint8_t active;
  uint8_t enabled;
};
extern POST_PROGRESS_BAR* gPostProgressBar;

// The built-in colour set of the text-mode screens: the default and first handler of
// HOOK_GET_COLORS. Fills each requested byte.
EFI_STATUS GetPostColours(POST_COLOUR_REQUEST* request);

// The first handler of HOOK_DRIVER_ENTRY and its default: the POST message window's geometry.
void InitPostTextGeometry();

// Arms the protocol-arrival notifications of the consoles. On failure nothing stays armed.
EFI_STATUS RegisterConsoleNotifications();

// Undoes what POST set up at driver entry (its notifications, the protocols its driver-entry
// handlers installed), so that a failed load leaves nothing behind. Safe to call at any time.
void ReleasePostServices();

// The access level that the password check gave: 1 user, 2 administrator, 0 none asked.
inline constexpr uint32_t kAccessLevelUser = 1;
extern uint32_t gSystemAccessLevel;
// Set while the front end runs setup; SendForm refuses while it is set.
extern bool gInSetup;
// Set when POST was asked to enter setup.
extern bool gEnterSetup;

// SendForm before POST set up its screen: sets up the POST screen and its input (the boot
// password check runs there). Nothing when the screen is up already.
void PreparePostForSendForm();
// Stops and closes the POST hot-key poll, so that it does not read keys under another driver's
// forms.
void ClosePostKeyTimer();
