// The setup utility's service protocol, as other drivers of the platform call it: the cached
// setup variables, the setup utility's message box and text input, the overclocking-profile
// window with a profile callback of the caller's, and the optimal defaults.
#pragma once

#include <cstdint>

#include "uefi/base.h"

inline constexpr EFI_GUID kSetupServiceProtocolGuid = {
    0x451175CF, 0x377B, 0x4BBC, {0xB0, 0xC3, 0xF5, 0x92, 0xC4, 0x92, 0x08, 0x71}};

// Mode 1: make the profile and return a buffer (pool memory, freed by the window) and its size.
// Mode 0: apply the profile in `*buffer` of `*size` bytes. A failure status refuses.
inline constexpr uint64_t kProfileApply = 0;
inline constexpr uint64_t kProfileMake = 1;
using SETUP_PROFILE_CALLBACK = EFI_STATUS(EFIAPI*)(uint64_t mode, uint64_t* size, void** buffer);

// The members a driver of the board calls are typed; the others are kept in their places.
struct SETUP_SERVICE_PROTOCOL {
  void* get_variable_tables;
  void* write_setup_variable;
  void* read_setup_variable;
  void* show_message_by_token;
  // The setup utility's own cached buffer of the variable (writes change the cached value).
  EFI_STATUS(EFIAPI* find_variable_by_name)
  (const CHAR16* name, const EFI_GUID* guid, void** buffer, UINTN* size);
  void* get_setup_context;
  void* reserved;
  void* show_text_input;
  // Runs the profile window until it closes; EFI_LOAD_ERROR when no USB volume exists.
  EFI_STATUS(EFIAPI* launch_oc_profile)(SETUP_PROFILE_CALLBACK callback);
  void* load_setup_defaults;
};
static_assert(sizeof(SETUP_SERVICE_PROTOCOL) == 80);
