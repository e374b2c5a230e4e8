// What the engine's entry needs of the POST and boot manager, which lives in a layer above it:
// the POST state, the POST-manager and logo-status interfaces that the entry installs, the text
// geometry set at driver entry, and the console notifications that the entry arms. The engine
// calls POST through POST_SERVICES, which POST fills and the driver installs at entry; the state
// that both read is kept here.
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

// Where POST is and what it was asked. POST alone writes it; the engine reads it through
// POST_SERVICES, and the front end reports its start and end through POST's calls.
struct POST_STATUS {
  POST_STATE state;
  // The access level that the password check gave: 1 user, 2 administrator, 0 none asked.
  uint32_t access_level;
  // Set while the front end runs setup; SendForm refuses while it is set.
  bool in_setup;
  // Set when POST was asked to enter setup. The front end clears it as it starts, and SendForm
  // keeps it across a run of another driver's forms.
  bool enter_setup;
};

// The interfaces that the entry installs; POST defines them and they live as long as the driver.
// The engine reaches them through POST_SERVICES.
extern POST_MANAGER_PROTOCOL gPostManagerInterface;
extern BOOT_LOGO_STATUS_PROTOCOL gBootLogoStatusInterface;

inline constexpr uint32_t kAccessLevelUser = 1;

struct POST_SERVICES {
  // The built-in colour set of the text-mode screens: the default and first handler of
  // HOOK_GET_COLORS. Fills each requested byte.
  EFI_STATUS (*get_colours)(POST_COLOUR_REQUEST* request);
  // The first handler of HOOK_DRIVER_ENTRY and its default: the POST message window's geometry.
  void (*init_text_geometry)();
  // Arms the protocol-arrival notifications of the consoles. On failure nothing stays armed.
  EFI_STATUS (*register_console_notifications)();
  // Undoes what POST set up at driver entry (its notifications, the protocols its driver-entry
  // handlers installed), so that a failed load leaves nothing behind. Safe to call at any time.
  void (*release)();
  // SendForm before POST set up its screen: sets up the POST screen and its input (the boot
  // password check runs there). Nothing when the screen is up already.
  void (*prepare_for_send_form)();
  // Stops and closes the POST hot-key poll, so that it does not read keys under another driver's
  // forms.
  void (*close_key_timer)();
  // Puts POST back to "driver loaded" once the driver-entry handlers ran.
  void (*enter_driver_loaded)();
  // Puts back whether POST was asked to enter setup, after another driver's forms ran.
  void (*keep_setup_request)(bool enter_setup);
  // POST's status; it lives as long as the driver.
  const POST_STATUS& (*status)();
  // The interfaces that the entry installs; null installs none.
  POST_MANAGER_PROTOCOL* post_manager;
  BOOT_LOGO_STATUS_PROTOCOL* boot_logo_status;
};

// POST's table. It is never null.
extern const POST_SERVICES* gPostServices;
// The table in place before POST's is installed: no colours (each requested byte stays as it
// is), no geometry, no notifications, nothing to prepare or release, no interfaces, and a POST
// that stays "driver loaded" and was asked nothing.
extern const POST_SERVICES kDefaultPostServices;
