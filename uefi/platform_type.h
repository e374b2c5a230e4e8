// PLATFORM_TYPE_PROTOCOL: a board component that tells what kind of board this is. The product
// calls its second member with a selector and reads the low four bits of the byte it returns.
#pragma once

#include "uefi/base.h"

inline constexpr EFI_GUID kPlatformTypeProtocolGuid = {
    0x9851740C, 0x22E0, 0x440D, {0x90, 0x90, 0xEF, 0x2D, 0x71, 0xC2, 0x51, 0xC9}};

// The selector under which the product asks for the board type.
inline constexpr uint32_t kPlatformTypeSelector = 0x83B0;

struct PLATFORM_TYPE_PROTOCOL {
  // The board's revision, as the board numbers it.
  EFI_STATUS(EFIAPI* get_revision)(const PLATFORM_TYPE_PROTOCOL* self, uint32_t* revision);
  // Writes the byte that belongs to `selector`.
  EFI_STATUS(EFIAPI* query)(const PLATFORM_TYPE_PROTOCOL* self, uint32_t selector, uint8_t* value);
};
static_assert(sizeof(PLATFORM_TYPE_PROTOCOL) == 16);
