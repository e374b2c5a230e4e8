// What the engine's entry needs of the POST and boot manager, which lives in a layer above it:
// the POST state, the POST-manager and logo-status interfaces that the entry installs, the text
// geometry set at driver entry, and the console notifications that the entry arms.
#pragma once

#include <cstdint>

#include "uefi/base.h"
#include "uefi/graphics_output.h"

inline constexpr EFI_GUID kPostManagerProtocolGuid = {
    0x8A91B1E1, 0x56C7, 0x4ADC, {0xAB, 0xEB, 0x1C, 0x2C, 0xA1, 0x72, 0x9E, 0xFF}};
inline constexpr EFI_GUID kBootLogoStatusProtocolGuid = {
    0x73905351, 0xEB4D, 0x4637, {0xA8, 0x3B, 0xD1, 0xBF, 0x6C, 0x1C, 0x48, 0xEB}};

struct POST_MENU_ITEM;
struct POST_BOX_KEY;
struct POST_ENTRY_FIELD;
using POST_ENTRY_VALIDATOR = EFI_STATUS(EFIAPI*)(POST_ENTRY_FIELD* fields, UINTN field_count);

// The POST-phase interface that the platform's boot phase calls; slot 0 runs POST and the boot.
struct POST_MANAGER_PROTOCOL {
  EFI_STATUS(EFIAPI* run_post_boot_flow)();
  EFI_STATUS(EFIAPI* print_post_message)(const CHAR16* text);
  EFI_STATUS(EFIAPI* print_post_message_in_place)(const CHAR16* text, UINTN mode);
  EFI_STATUS(EFIAPI* draw_post_text_image)
  (const CHAR16* text, UINTN x, UINTN y, UINTN placement, uint32_t foreground, uint32_t background);
  EFI_STATUS(EFIAPI* show_post_message_box)
  (const CHAR16* title, const CHAR16* text, uint8_t box_type, uint8_t* chosen_button);
  EFI_STATUS(EFIAPI* leave_quiet_boot)();
  EFI_STATUS(EFIAPI* set_post_cursor)(UINTN column, UINTN row);
  EFI_STATUS(EFIAPI* get_post_cursor)(UINTN* column, UINTN* row);
  EFI_STATUS(EFIAPI* start_post_progress_bar)
  (UINTN x, UINTN y, UINTN width, UINTN height, UINTN steps);
  EFI_STATUS(EFIAPI* step_post_progress_bar)();
  EFI_STATUS(EFIAPI* query_post_state)(UINTN first, UINTN second, UINTN third, UINTN fourth);
  EFI_STATUS(EFIAPI* show_post_info_box)
  (const CHAR16* title, const CHAR16* text, UINTN seconds, void** box);
  EFI_STATUS(EFIAPI* set_post_text_attribute)(uint8_t attribute);
  EFI_STATUS(EFIAPI* show_post_menu)
  (EFI_HANDLE hii_handle, uint16_t title_token, uint16_t help_token, POST_MENU_ITEM* items,
   UINTN item_count, UINTN* selected);
  EFI_STATUS(EFIAPI* show_post_message_box_with_keys)
  (const CHAR16* title, const CHAR16* text, const CHAR16* legend, UINTN style, uint8_t box_type,
   const uint16_t* option_tokens, UINTN option_count, const POST_BOX_KEY* keys, UINTN key_count,
   UINTN* choice, POST_BOX_KEY* key_pressed);
  EFI_STATUS(EFIAPI* show_post_progress_box)
  (UINTN action, const CHAR16* title, const CHAR16* text, const CHAR16* legend, UINTN percent,
   void** box, POST_BOX_KEY* key_pressed);
  EFI_STATUS(EFIAPI* get_post_text_attribute)(uint8_t* attribute);
  EFI_STATUS(EFIAPI* show_post_entry_box)
  (EFI_HANDLE hii_handle, uint16_t title_token, POST_ENTRY_FIELD* fields, UINTN field_count,
   POST_ENTRY_VALIDATOR validate);
};
static_assert(sizeof(POST_MANAGER_PROTOCOL) == 18 * sizeof(void*));

// Lets a driver that draws over the boot logo say so.
struct BOOT_LOGO_STATUS_PROTOCOL {
  EFI_STATUS(EFIAPI* notify_boot_logo_overwritten)();
};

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

// The first handler of HOOK_DRIVER_ENTRY and its default: the POST message window's geometry.
void InitPostTextGeometry();

// Arms the protocol-arrival notifications of the consoles. On failure nothing stays armed.
EFI_STATUS RegisterConsoleNotifications();

// Undoes what POST set up at driver entry (its notifications, the protocols its driver-entry
// handlers installed), so that a failed load leaves nothing behind. Safe to call at any time.
void ReleasePostServices();
