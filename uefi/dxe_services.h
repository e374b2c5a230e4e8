// The DXE services table of the PI standard, found among the configuration tables: the global
// coherency domain services, and the dispatcher calls through which a driver hands the firmware a
// volume it built (ProcessFirmwareVolume) and runs the drivers in it (Dispatch).
#pragma once

#include <cstddef>

#include "uefi/base.h"

inline constexpr EFI_GUID kDxeServicesTableGuid = {
    0x05ad34ba, 0x6f02, 0x4214, {0x95, 0x2e, 0x4d, 0xa0, 0x39, 0x8e, 0x2b, 0xb9}};
inline constexpr uint64_t DXE_SERVICES_SIGNATURE = 0x565245535f455844;  // "DXE_SERV"

enum EFI_GCD_MEMORY_TYPE : uint32_t {
  EfiGcdMemoryTypeNonExistent,
  EfiGcdMemoryTypeReserved,
  EfiGcdMemoryTypeSystemMemory,
  EfiGcdMemoryTypeMemoryMappedIo,
  EfiGcdMemoryTypePersistent,
  EfiGcdMemoryTypeMoreReliable,
  EfiGcdMemoryTypeUnaccepted,
  EfiGcdMemoryTypeMaximum,
};

enum EFI_GCD_IO_TYPE : uint32_t {
  EfiGcdIoTypeNonExistent,
  EfiGcdIoTypeReserved,
  EfiGcdIoTypeIo,
  EfiGcdIoTypeMaximum,
};

enum EFI_GCD_ALLOCATE_TYPE : uint32_t {
  EfiGcdAllocateAnySearchBottomUp,
  EfiGcdAllocateMaxAddressSearchBottomUp,
  EfiGcdAllocateAddress,
  EfiGcdAllocateAnySearchTopDown,
  EfiGcdAllocateMaxAddressSearchTopDown,
  EfiGcdMaxAllocateType,
};

struct EFI_GCD_MEMORY_SPACE_DESCRIPTOR {
  EFI_PHYSICAL_ADDRESS base_address;
  uint64_t length;
  uint64_t capabilities;
  uint64_t attributes;
  EFI_GCD_MEMORY_TYPE gcd_memory_type;
  EFI_HANDLE image_handle;
  EFI_HANDLE device_handle;
};
static_assert(sizeof(EFI_GCD_MEMORY_SPACE_DESCRIPTOR) == 56);
static_assert(offsetof(EFI_GCD_MEMORY_SPACE_DESCRIPTOR, image_handle) == 40);

struct EFI_GCD_IO_SPACE_DESCRIPTOR {
  EFI_PHYSICAL_ADDRESS base_address;
  uint64_t length;
  EFI_GCD_IO_TYPE gcd_io_type;
  EFI_HANDLE image_handle;
  EFI_HANDLE device_handle;
};
static_assert(sizeof(EFI_GCD_IO_SPACE_DESCRIPTOR) == 40);

using EFI_ADD_MEMORY_SPACE = EFI_STATUS(EFIAPI*)(EFI_GCD_MEMORY_TYPE gcd_memory_type,
                                                 EFI_PHYSICAL_ADDRESS base_address, uint64_t length,
                                                 uint64_t capabilities);
using EFI_ALLOCATE_MEMORY_SPACE = EFI_STATUS(EFIAPI*)(EFI_GCD_ALLOCATE_TYPE gcd_allocate_type,
                                                      EFI_GCD_MEMORY_TYPE gcd_memory_type,
                                                      UINTN alignment, uint64_t length,
                                                      EFI_PHYSICAL_ADDRESS* base_address,
                                                      EFI_HANDLE image_handle,
                                                      EFI_HANDLE device_handle);
using EFI_FREE_MEMORY_SPACE = EFI_STATUS(EFIAPI*)(EFI_PHYSICAL_ADDRESS base_address,
                                                  uint64_t length);
using EFI_REMOVE_MEMORY_SPACE = EFI_STATUS(EFIAPI*)(EFI_PHYSICAL_ADDRESS base_address,
                                                    uint64_t length);
using EFI_GET_MEMORY_SPACE_DESCRIPTOR = EFI_STATUS(EFIAPI*)(
    EFI_PHYSICAL_ADDRESS base_address, EFI_GCD_MEMORY_SPACE_DESCRIPTOR* descriptor);
using EFI_SET_MEMORY_SPACE_ATTRIBUTES = EFI_STATUS(EFIAPI*)(EFI_PHYSICAL_ADDRESS base_address,
                                                            uint64_t length, uint64_t attributes);
using EFI_GET_MEMORY_SPACE_MAP = EFI_STATUS(EFIAPI*)(
    UINTN* number_of_descriptors, EFI_GCD_MEMORY_SPACE_DESCRIPTOR** memory_space_map);
using EFI_ADD_IO_SPACE = EFI_STATUS(EFIAPI*)(EFI_GCD_IO_TYPE gcd_io_type,
                                             EFI_PHYSICAL_ADDRESS base_address, uint64_t length);
using EFI_ALLOCATE_IO_SPACE = EFI_STATUS(EFIAPI*)(EFI_GCD_ALLOCATE_TYPE gcd_allocate_type,
                                                  EFI_GCD_IO_TYPE gcd_io_type, UINTN alignment,
                                                  uint64_t length,
                                                  EFI_PHYSICAL_ADDRESS* base_address,
                                                  EFI_HANDLE image_handle,
                                                  EFI_HANDLE device_handle);
using EFI_FREE_IO_SPACE = EFI_STATUS(EFIAPI*)(EFI_PHYSICAL_ADDRESS base_address, uint64_t length);
using EFI_REMOVE_IO_SPACE = EFI_STATUS(EFIAPI*)(EFI_PHYSICAL_ADDRESS base_address, uint64_t length);
using EFI_GET_IO_SPACE_DESCRIPTOR = EFI_STATUS(EFIAPI*)(EFI_PHYSICAL_ADDRESS base_address,
                                                        EFI_GCD_IO_SPACE_DESCRIPTOR* descriptor);
using EFI_GET_IO_SPACE_MAP = EFI_STATUS(EFIAPI*)(UINTN* number_of_descriptors,
                                                 EFI_GCD_IO_SPACE_DESCRIPTOR** io_space_map);
using EFI_DISPATCH = EFI_STATUS(EFIAPI*)();
using EFI_SCHEDULE = EFI_STATUS(EFIAPI*)(EFI_HANDLE firmware_volume_handle,
                                         const EFI_GUID* file_name);
using EFI_TRUST = EFI_STATUS(EFIAPI*)(EFI_HANDLE firmware_volume_handle, const EFI_GUID* file_name);
using EFI_PROCESS_FIRMWARE_VOLUME = EFI_STATUS(EFIAPI*)(const void* firmware_volume_header,
                                                        UINTN size,
                                                        EFI_HANDLE* firmware_volume_handle);
using EFI_SET_MEMORY_SPACE_CAPABILITIES = EFI_STATUS(EFIAPI*)(EFI_PHYSICAL_ADDRESS base_address,
                                                              uint64_t length,
                                                              uint64_t capabilities);

struct EFI_DXE_SERVICES {
  EFI_TABLE_HEADER hdr;

  EFI_ADD_MEMORY_SPACE add_memory_space;
  EFI_ALLOCATE_MEMORY_SPACE allocate_memory_space;
  EFI_FREE_MEMORY_SPACE free_memory_space;
  EFI_REMOVE_MEMORY_SPACE remove_memory_space;
  EFI_GET_MEMORY_SPACE_DESCRIPTOR get_memory_space_descriptor;
  EFI_SET_MEMORY_SPACE_ATTRIBUTES set_memory_space_attributes;
  EFI_GET_MEMORY_SPACE_MAP get_memory_space_map;

  EFI_ADD_IO_SPACE add_io_space;
  EFI_ALLOCATE_IO_SPACE allocate_io_space;
  EFI_FREE_IO_SPACE free_io_space;
  EFI_REMOVE_IO_SPACE remove_io_space;
  EFI_GET_IO_SPACE_DESCRIPTOR get_io_space_descriptor;
  EFI_GET_IO_SPACE_MAP get_io_space_map;

  EFI_DISPATCH dispatch;
  EFI_SCHEDULE schedule;
  EFI_TRUST trust;

  EFI_PROCESS_FIRMWARE_VOLUME process_firmware_volume;

  EFI_SET_MEMORY_SPACE_CAPABILITIES set_memory_space_capabilities;
};
static_assert(sizeof(EFI_DXE_SERVICES) == 168);
static_assert(offsetof(EFI_DXE_SERVICES, dispatch) == 128);
static_assert(offsetof(EFI_DXE_SERVICES, process_firmware_volume) == 152);
