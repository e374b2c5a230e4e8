// The two boot services that the heap draws on, read at the offsets the UEFI standard gives them
// in the boot services table: after the table header and five other services.
#pragma once

#include <cstddef>
#include <cstdint>

#include "uefi/base.h"

// Pool type for memory that is freed before the operating system starts.
inline constexpr uint32_t kEfiBootServicesData = 4;

struct POOL_SERVICES_VIEW {
  EFI_TABLE_HEADER header;
  void* raise_tpl;
  void* restore_tpl;
  void* allocate_pages;
  void* free_pages;
  void* get_memory_map;
  EFI_STATUS(EFIAPI* allocate_pool)(uint32_t pool_type, UINTN size, void** buffer);
  EFI_STATUS(EFIAPI* free_pool)(void* buffer);
};
static_assert(offsetof(POOL_SERVICES_VIEW, allocate_pool) == 64);
static_assert(offsetof(POOL_SERVICES_VIEW, free_pool) == 72);
