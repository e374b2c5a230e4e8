// The setup utility's service protocol, as other drivers of the platform call it: the engine's
// cached variables, the message box and text input, the overclocking-profile window with a
// profile callback of the caller's, and loading the defaults. This is our declaration of a
// firmware protocol that the standard does not define; the members are called without the
// interface pointer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "uefi/base.h"

inline constexpr EFI_GUID kSetupServiceProtocolGuid = {
    0x451175CF, 0x377B, 0x4BBC, {0xB0, 0xC3, 0xF5, 0x92, 0xC4, 0x92, 0x08, 0x71}};
// Signalled once the protocol is installed.
inline constexpr EFI_GUID kSetupServiceReadyGuid = {
    0x56A12F31, 0x1AE8, 0x47E8, {0xAB, 0x28, 0x4A, 0xAF, 0x6B, 0xDA, 0xA8, 0x34}};

// The profile tool's callback. Mode 1: make a profile and return its buffer (the caller frees
// it) and size; mode 0: apply the profile in *buffer of *size bytes. A failure is an error status.
inline constexpr uint64_t kProfileApply = 0;
inline constexpr uint64_t kProfileMake = 1;
using SETUP_PROFILE_CALLBACK = EFI_STATUS(EFIAPI*)(uint64_t mode, uint64_t* size, void** buffer);

// What a message box shows: the title and text tokens of a package (the handle all ones: the
// setup utility's own).
struct SETUP_MESSAGE {
  uint16_t reserved;
  uint16_t title_token;
  uint64_t hii_handle;
  uint16_t text_token;
};
static_assert(offsetof(SETUP_MESSAGE, title_token) == 2);
static_assert(offsetof(SETUP_MESSAGE, hii_handle) == 8);
static_assert(offsetof(SETUP_MESSAGE, text_token) == 16);

struct SETUP_SERVICE_PROTOCOL {
  // The working cache (one {buffer, size} per variable) and the variable list.
  EFI_STATUS(EFIAPI* get_variable_tables)(void** cache, void** variables);
  EFI_STATUS(EFIAPI* write_setup_variable)(UINTN slot, const void* data, UINTN size);
  // A new pool copy of the slot's stored value, or null.
  uint8_t*(EFIAPI* read_setup_variable)(UINTN slot, UINTN* size);
  // The chosen button (0 Ok or Yes, 1 otherwise), 255 when the box failed.
  uint8_t(EFIAPI* show_message_by_token)(const SETUP_MESSAGE* message, uint8_t type);
  // The engine's cached buffer (not a copy) and size of the variable of that name and GUID.
  EFI_STATUS(EFIAPI* find_variable_by_name)
  (const CHAR16* name, const EFI_GUID* guid, void** buffer, UINTN* size);
  // Bit 0 while a plus key commits a string edit, bit 1 while a minus key does.
  uint64_t(EFIAPI* get_setup_context)();
  EFI_STATUS(EFIAPI* reserved)();
  EFI_STATUS(EFIAPI* show_text_input)
  (uint16_t title_token, uint16_t prompt_token, CHAR16* buffer, UINTN max_length);
  // Runs the profile window until it closes; EFI_LOAD_ERROR when no USB volume exists.
  EFI_STATUS(EFIAPI* launch_oc_profile)(SETUP_PROFILE_CALLBACK callback);
  EFI_STATUS(EFIAPI* load_setup_defaults)();
};
static_assert(offsetof(SETUP_SERVICE_PROTOCOL, find_variable_by_name) == 4 * sizeof(void*));
static_assert(offsetof(SETUP_SERVICE_PROTOCOL, launch_oc_profile) == 8 * sizeof(void*));
static_assert(sizeof(SETUP_SERVICE_PROTOCOL) == 10 * sizeof(void*));
