// The hand-off blocks that the platform's early phase leaves for the later ones, as the PI
// standard lays out the few this driver reads: the list's first record with the boot mode, and
// capsules left in memory.
#pragma once

#include <cstddef>

#include "uefi/base.h"

inline constexpr uint16_t EFI_HOB_TYPE_HANDOFF = 0x0001;
inline constexpr uint16_t EFI_HOB_TYPE_UEFI_CAPSULE = 0x000B;
inline constexpr uint16_t EFI_HOB_TYPE_END_OF_HOB_LIST = 0xFFFF;

using EFI_BOOT_MODE = uint32_t;
inline constexpr EFI_BOOT_MODE BOOT_ON_FLASH_UPDATE = 0x12;
inline constexpr EFI_BOOT_MODE BOOT_IN_RECOVERY_MODE = 0x20;

struct EFI_HOB_GENERIC_HEADER {
  uint16_t hob_type;
  uint16_t hob_length;
  uint32_t reserved;
};
static_assert(sizeof(EFI_HOB_GENERIC_HEADER) == 8);

struct EFI_HOB_HANDOFF_INFO_TABLE {
  EFI_HOB_GENERIC_HEADER header;
  uint32_t version;
  EFI_BOOT_MODE boot_mode;
  EFI_PHYSICAL_ADDRESS memory_top;
  EFI_PHYSICAL_ADDRESS memory_bottom;
  EFI_PHYSICAL_ADDRESS free_memory_top;
  EFI_PHYSICAL_ADDRESS free_memory_bottom;
  EFI_PHYSICAL_ADDRESS end_of_hob_list;
};
static_assert(sizeof(EFI_HOB_HANDOFF_INFO_TABLE) == 56);
static_assert(offsetof(EFI_HOB_HANDOFF_INFO_TABLE, boot_mode) == 12);

struct EFI_HOB_UEFI_CAPSULE {
  EFI_HOB_GENERIC_HEADER header;
  EFI_PHYSICAL_ADDRESS base_address;
  uint64_t length;
};
static_assert(sizeof(EFI_HOB_UEFI_CAPSULE) == 24);
static_assert(offsetof(EFI_HOB_UEFI_CAPSULE, base_address) == 8);
static_assert(offsetof(EFI_HOB_UEFI_CAPSULE, length) == 16);
