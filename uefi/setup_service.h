// The setup utility's service protocol, as other drivers of the platform call it: the engine's
// cached variables, the message box and text input, the profile tool, and loading the defaults.
// This is our declaration of a firmware protocol that the standard does not define; the members
// are called without the interface pointer.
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

using SETUP_SERVICE_UNTYPED = void*;

struct SETUP_SERVICE_PROTOCOL {
  SETUP_SERVICE_UNTYPED get_variable_tables;
  SETUP_SERVICE_UNTYPED write_setup_variable;
  SETUP_SERVICE_UNTYPED read_setup_variable;
  SETUP_SERVICE_UNTYPED show_message_by_token;
  // The engine's cached buffer (not a copy) and size of the variable of that name and GUID.
  EFI_STATUS(EFIAPI* find_variable_by_name)
  (const CHAR16* name, const EFI_GUID* guid, void** buffer, UINTN* size);
  SETUP_SERVICE_UNTYPED get_setup_context;
  SETUP_SERVICE_UNTYPED reserved;
  SETUP_SERVICE_UNTYPED show_text_input;
  EFI_STATUS(EFIAPI* launch_oc_profile)(SETUP_PROFILE_CALLBACK callback);
  SETUP_SERVICE_UNTYPED load_setup_defaults;
};
static_assert(offsetof(SETUP_SERVICE_PROTOCOL, find_variable_by_name) == 4 * sizeof(void*));
static_assert(offsetof(SETUP_SERVICE_PROTOCOL, launch_oc_profile) == 8 * sizeof(void*));
static_assert(sizeof(SETUP_SERVICE_PROTOCOL) == 10 * sizeof(void*));
