// The few UEFI declarations the Skia probe uses: the system table, the boot services it calls, the
// graphics output protocol and the package list header. Kept in the probe's own namespace, apart
// from the driver's.
#pragma once

#include <cstddef>
#include <cstdint>

#include "uefi/base.h"

namespace probe {

struct EFI_GRAPHICS_OUTPUT_MODE_INFORMATION {
  uint32_t version;
  uint32_t horizontal_resolution;
  uint32_t vertical_resolution;
  uint32_t pixel_format;
  uint32_t pixel_information[4];
  uint32_t pixels_per_scan_line;
};
static_assert(sizeof(EFI_GRAPHICS_OUTPUT_MODE_INFORMATION) == 36);

struct EFI_GRAPHICS_OUTPUT_PROTOCOL_MODE {
  uint32_t max_mode;
  uint32_t mode;
  EFI_GRAPHICS_OUTPUT_MODE_INFORMATION* info;
  UINTN size_of_info;
  EFI_PHYSICAL_ADDRESS frame_buffer_base;
  UINTN frame_buffer_size;
};
static_assert(sizeof(EFI_GRAPHICS_OUTPUT_PROTOCOL_MODE) == 40);

// Blt's operation that copies a buffer of 32-bit BGRX pixels to the screen.
inline constexpr uint32_t kEfiBltBufferToVideo = 2;

struct EFI_GRAPHICS_OUTPUT_PROTOCOL {
  void* query_mode;
  void* set_mode;
  EFI_STATUS(EFIAPI* blt)
  (EFI_GRAPHICS_OUTPUT_PROTOCOL* self, void* buffer, uint32_t operation, UINTN source_x,
   UINTN source_y, UINTN destination_x, UINTN destination_y, UINTN width, UINTN height,
   UINTN delta);
  EFI_GRAPHICS_OUTPUT_PROTOCOL_MODE* mode;
};
static_assert(offsetof(EFI_GRAPHICS_OUTPUT_PROTOCOL, blt) == 16);

inline constexpr EFI_GUID kGraphicsOutputProtocolGuid = {
    0x9042a9de, 0x23dc, 0x4a38, {0x96, 0xfb, 0x7a, 0xde, 0xd0, 0x80, 0x51, 0x6a}};

// The package list the image's loader publishes on the image handle from its "HII" resource.
inline constexpr EFI_GUID kHiiPackageListProtocolGuid = {
    0x6a1ee763, 0xd47a, 0x43b4, {0xaa, 0xbe, 0xef, 0x1d, 0xe2, 0xab, 0x56, 0xfc}};

struct EFI_HII_PACKAGE_LIST_HEADER {
  EFI_GUID package_list_guid;
  uint32_t package_length;
};
static_assert(sizeof(EFI_HII_PACKAGE_LIST_HEADER) == 20);

struct EFI_BOOT_SERVICES {
  EFI_TABLE_HEADER header;
  void* before_handle_protocol[16];
  EFI_STATUS(EFIAPI* handle_protocol)
  (EFI_HANDLE handle, const EFI_GUID* protocol, void** interface);
  void* before_stall[11];
  EFI_STATUS(EFIAPI* stall)(UINTN microseconds);
  EFI_STATUS(EFIAPI* set_watchdog_timer)
  (UINTN timeout, uint64_t code, UINTN data_size, CHAR16* data);
  void* before_locate_protocol[7];
  EFI_STATUS(EFIAPI* locate_protocol)
  (const EFI_GUID* protocol, void* registration, void** interface);
};
static_assert(offsetof(EFI_BOOT_SERVICES, handle_protocol) == 152);
static_assert(offsetof(EFI_BOOT_SERVICES, stall) == 248);
static_assert(offsetof(EFI_BOOT_SERVICES, set_watchdog_timer) == 256);
static_assert(offsetof(EFI_BOOT_SERVICES, locate_protocol) == 320);

struct EFI_SYSTEM_TABLE {
  EFI_TABLE_HEADER header;
  CHAR16* firmware_vendor;
  uint32_t firmware_revision;
  EFI_HANDLE console_in_handle;
  void* con_in;
  EFI_HANDLE console_out_handle;
  void* con_out;
  EFI_HANDLE standard_error_handle;
  void* std_err;
  void* runtime_services;
  EFI_BOOT_SERVICES* boot_services;
  UINTN number_of_table_entries;
  void* configuration_table;
};
static_assert(offsetof(EFI_SYSTEM_TABLE, boot_services) == 96);
static_assert(sizeof(EFI_SYSTEM_TABLE) == 120);

}  // namespace probe
