// The loaded-image protocol that the firmware puts on every image's handle: where the image came
// from (its device and file path), its load options and where it sits in memory.
#pragma once

#include <cstddef>

#include "uefi/system_table.h"

inline constexpr EFI_GUID kLoadedImageProtocolGuid = {
    0x5b1b31a1, 0x9562, 0x11d2, {0x8e, 0x3f, 0x00, 0xa0, 0xc9, 0x69, 0x72, 0x3b}};
inline constexpr EFI_GUID kLoadedImageDevicePathProtocolGuid = {
    0xbc62157e, 0x3e33, 0x4fec, {0x99, 0x20, 0x2d, 0x3b, 0x36, 0xd7, 0x50, 0xdf}};

inline constexpr uint32_t EFI_LOADED_IMAGE_PROTOCOL_REVISION = 0x1000;

struct EFI_LOADED_IMAGE_PROTOCOL {
  uint32_t revision;
  EFI_HANDLE parent_handle;
  EFI_SYSTEM_TABLE* system_table;
  EFI_HANDLE device_handle;
  EFI_DEVICE_PATH_PROTOCOL* file_path;
  void* reserved;
  uint32_t load_options_size;
  void* load_options;
  void* image_base;
  uint64_t image_size;
  EFI_MEMORY_TYPE image_code_type;
  EFI_MEMORY_TYPE image_data_type;
  EFI_IMAGE_UNLOAD unload;
};
static_assert(sizeof(EFI_LOADED_IMAGE_PROTOCOL) == 96);
static_assert(offsetof(EFI_LOADED_IMAGE_PROTOCOL, device_handle) == 24);
static_assert(offsetof(EFI_LOADED_IMAGE_PROTOCOL, file_path) == 32);
static_assert(offsetof(EFI_LOADED_IMAGE_PROTOCOL, load_options_size) == 48);
static_assert(offsetof(EFI_LOADED_IMAGE_PROTOCOL, image_base) == 64);
static_assert(offsetof(EFI_LOADED_IMAGE_PROTOCOL, image_code_type) == 80);
static_assert(offsetof(EFI_LOADED_IMAGE_PROTOCOL, unload) == 88);
