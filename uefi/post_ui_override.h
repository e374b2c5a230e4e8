// Another driver's replacement for the POST boxes and password prompts. When it is installed the
// POST-manager box operations hand their calls to it unchanged. This is our declaration of a
// board protocol that the UEFI standard does not define; the setup driver only calls it.
#pragma once

#include <cstddef>

#include "uefi/post_manager.h"

inline constexpr EFI_GUID kPostUiOverrideProtocolGuid = {
    0x113FD31A, 0xBE8B, 0x418B, {0xB0, 0x34, 0x7E, 0xAF, 0xE5, 0xC6, 0x0C, 0x99}};

// What the state-sharing member is told about; the pointer rides in the third or fourth argument.
enum POST_UI_SHARED_STATE : UINTN {
  kShareHiiHandle = 0,
  kShareLanguages = 3,
  kShareGraphicsOutput = 4,
  kSharePostState = 5,
  kShareQuietBoot = 6,
  kSharePostFlags = 7,
  kShareBootPlaceholder = 8,
  kShareDriverPlaceholder = 9,
  kShareBootLogoTable = 12,
  kShareBootLogoTableKey = 13,
};

struct POST_UI_OVERRIDE_PROTOCOL {
  decltype(POST_MANAGER_PROTOCOL::show_post_message_box) message_box;
  decltype(POST_MANAGER_PROTOCOL::start_post_progress_bar) start_progress_bar;
  decltype(POST_MANAGER_PROTOCOL::step_post_progress_bar) step_progress_bar;
  decltype(POST_MANAGER_PROTOCOL::query_post_state) query_post_state;
  decltype(POST_MANAGER_PROTOCOL::show_post_info_box) info_box;
  decltype(POST_MANAGER_PROTOCOL::show_post_menu) menu;
  decltype(POST_MANAGER_PROTOCOL::show_post_message_box_with_keys) message_box_with_keys;
  decltype(POST_MANAGER_PROTOCOL::show_post_progress_box) progress_box;
  decltype(POST_MANAGER_PROTOCOL::show_post_entry_box) entry_box;
  void* read_password;
  void* draw_password_box;
  void* show_password_message;
  EFI_STATUS(EFIAPI* hand_over)(EFI_HANDLE image_handle, void* system_table);
  void* reserved;
  EFI_STATUS(EFIAPI* share_state)
  (UINTN selector, UINTN one, void* first, void* second);
  UINTN(EFIAPI* check_password)(UINTN at_setup_entry, UINTN* tries, UINTN reserved);
};
static_assert(offsetof(POST_UI_OVERRIDE_PROTOCOL, entry_box) == 0x40);
static_assert(offsetof(POST_UI_OVERRIDE_PROTOCOL, hand_over) == 0x60);
static_assert(offsetof(POST_UI_OVERRIDE_PROTOCOL, share_state) == 0x70);
static_assert(offsetof(POST_UI_OVERRIDE_PROTOCOL, check_password) == 0x78);
