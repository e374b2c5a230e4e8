// The simple pointer protocol: relative motion and two buttons, with the device's resolution.
#pragma once

#include <cstddef>

#include "uefi/base.h"

inline constexpr EFI_GUID kSimplePointerProtocolGuid = {
    0x31878c87, 0x0b75, 0x11d5, {0x9a, 0x4f, 0x00, 0x90, 0x27, 0x3f, 0xc1, 0x4d}};

struct EFI_SIMPLE_POINTER_STATE {
  int32_t relative_movement_x;
  int32_t relative_movement_y;
  int32_t relative_movement_z;
  BOOLEAN left_button;
  BOOLEAN right_button;
};
static_assert(sizeof(EFI_SIMPLE_POINTER_STATE) == 16);
static_assert(offsetof(EFI_SIMPLE_POINTER_STATE, left_button) == 12);

// Counts per millimetre along each axis; 0 means the axis is absent.
struct EFI_SIMPLE_POINTER_MODE {
  uint64_t resolution_x;
  uint64_t resolution_y;
  uint64_t resolution_z;
  BOOLEAN left_button;
  BOOLEAN right_button;
};
static_assert(sizeof(EFI_SIMPLE_POINTER_MODE) == 32);

struct EFI_SIMPLE_POINTER_PROTOCOL;

using EFI_SIMPLE_POINTER_RESET = EFI_STATUS(EFIAPI*)(EFI_SIMPLE_POINTER_PROTOCOL* self,
                                                     BOOLEAN extended_verification);
using EFI_SIMPLE_POINTER_GET_STATE = EFI_STATUS(EFIAPI*)(EFI_SIMPLE_POINTER_PROTOCOL* self,
                                                         EFI_SIMPLE_POINTER_STATE* state);

struct EFI_SIMPLE_POINTER_PROTOCOL {
  EFI_SIMPLE_POINTER_RESET reset;
  EFI_SIMPLE_POINTER_GET_STATE get_state;
  EFI_EVENT wait_for_input;
  EFI_SIMPLE_POINTER_MODE* mode;
};
static_assert(sizeof(EFI_SIMPLE_POINTER_PROTOCOL) == 32);
