// The absolute pointer protocol: a position within the device's range and its active buttons.
#pragma once

#include <cstddef>

#include "uefi/base.h"

inline constexpr EFI_GUID kAbsolutePointerProtocolGuid = {
    0x8d59d32b, 0xc655, 0x4ae9, {0x9b, 0x15, 0xf2, 0x59, 0x04, 0x99, 0x2a, 0x43}};

inline constexpr uint32_t EFI_ABSP_SUPPORTS_ALT_ACTIVE = 0x00000001;
inline constexpr uint32_t EFI_ABSP_SUPPORTS_PRESSURE_AS_Z = 0x00000002;

inline constexpr uint32_t EFI_ABSP_TOUCH_ACTIVE = 0x00000001;
inline constexpr uint32_t EFI_ABS_ALT_ACTIVE = 0x00000002;

struct EFI_ABSOLUTE_POINTER_MODE {
  uint64_t absolute_min_x;
  uint64_t absolute_min_y;
  uint64_t absolute_min_z;
  uint64_t absolute_max_x;
  uint64_t absolute_max_y;
  uint64_t absolute_max_z;
  uint32_t attributes;
};
static_assert(sizeof(EFI_ABSOLUTE_POINTER_MODE) == 56);
static_assert(offsetof(EFI_ABSOLUTE_POINTER_MODE, attributes) == 48);

struct EFI_ABSOLUTE_POINTER_STATE {
  uint64_t current_x;
  uint64_t current_y;
  uint64_t current_z;
  uint32_t active_buttons;
};
static_assert(sizeof(EFI_ABSOLUTE_POINTER_STATE) == 32);

struct EFI_ABSOLUTE_POINTER_PROTOCOL;

using EFI_ABSOLUTE_POINTER_RESET = EFI_STATUS(EFIAPI*)(EFI_ABSOLUTE_POINTER_PROTOCOL* self,
                                                       BOOLEAN extended_verification);
using EFI_ABSOLUTE_POINTER_GET_STATE = EFI_STATUS(EFIAPI*)(EFI_ABSOLUTE_POINTER_PROTOCOL* self,
                                                           EFI_ABSOLUTE_POINTER_STATE* state);

struct EFI_ABSOLUTE_POINTER_PROTOCOL {
  EFI_ABSOLUTE_POINTER_RESET reset;
  EFI_ABSOLUTE_POINTER_GET_STATE get_state;
  EFI_EVENT wait_for_input;
  EFI_ABSOLUTE_POINTER_MODE* mode;
};
static_assert(sizeof(EFI_ABSOLUTE_POINTER_PROTOCOL) == 32);
