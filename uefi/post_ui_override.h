// POST_UI_OVERRIDE_PROTOCOL: another driver's replacement for the text-mode boxes, progress bar
// and password prompts of POST. This system only calls it. This is our declaration of a firmware
// protocol that the standard does not define; each box member takes the arguments of the
// POST-manager slot that calls it.
#pragma once

#include <cstddef>

#include "uefi/base.h"

inline constexpr EFI_GUID kPostUiOverrideProtocolGuid = {
    0x113fd31a, 0xbe8b, 0x418b, {0xb0, 0x34, 0x7e, 0xaf, 0xe5, 0xc6, 0x0c, 0x99}};

// The password check's mode: at boot, or on the way into setup.
inline constexpr UINTN kPasswordCheckAtBoot = 0;
inline constexpr UINTN kPasswordCheckAtSetup = 1;

using POST_UI_OVERRIDE_MEMBER = void*;

struct POST_UI_OVERRIDE_PROTOCOL {
  POST_UI_OVERRIDE_MEMBER message_box;
  POST_UI_OVERRIDE_MEMBER start_progress_bar;
  POST_UI_OVERRIDE_MEMBER step_progress_bar;
  POST_UI_OVERRIDE_MEMBER query_post_state;
  POST_UI_OVERRIDE_MEMBER info_box;
  POST_UI_OVERRIDE_MEMBER menu;
  POST_UI_OVERRIDE_MEMBER message_box_with_keys;
  POST_UI_OVERRIDE_MEMBER progress_box;
  POST_UI_OVERRIDE_MEMBER entry_box;
  EFI_STATUS(EFIAPI* read_password)
  (CHAR16* buffer, UINTN max_length, UINTN column, UINTN row, UINTN reserved);
  EFI_STATUS(EFIAPI* draw_password_box)
  (uint16_t title_token, UINTN width, UINTN* column, UINTN* row);
  EFI_STATUS(EFIAPI* show_password_message)
  (UINTN width, uint16_t token, UINTN column, UINTN row, BOOLEAN wait);
  EFI_STATUS(EFIAPI* hand_over)(EFI_HANDLE image_handle, void* system_table);
  POST_UI_OVERRIDE_MEMBER reserved;
  EFI_STATUS(EFIAPI* share_state)(UINTN selector, UINTN one, void* first, void* second);
  // Returns the access level reached, 0 when every try failed.
  UINTN(EFIAPI* check_password)(UINTN mode, UINTN* tries, UINTN reserved);
};
static_assert(offsetof(POST_UI_OVERRIDE_PROTOCOL, read_password) == 0x48);
static_assert(offsetof(POST_UI_OVERRIDE_PROTOCOL, draw_password_box) == 0x50);
static_assert(offsetof(POST_UI_OVERRIDE_PROTOCOL, show_password_message) == 0x58);
static_assert(offsetof(POST_UI_OVERRIDE_PROTOCOL, hand_over) == 0x60);
static_assert(offsetof(POST_UI_OVERRIDE_PROTOCOL, share_state) == 0x70);
static_assert(offsetof(POST_UI_OVERRIDE_PROTOCOL, check_password) == 0x78);
