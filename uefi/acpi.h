// The ACPI table protocol, through which a driver adds a table to the ACPI tables the operating
// system reads, and the Boot Graphics Resource Table that tells the operating system where the
// firmware's logo lies on the screen.
#pragma once

#include <cstddef>
#include <cstdint>

#include "uefi/base.h"

inline constexpr EFI_GUID kAcpiTableProtocolGuid = {
    0xffe06bdd, 0x6107, 0x46a6, {0x7b, 0xb2, 0x5a, 0x9c, 0x7e, 0xc5, 0x27, 0x5c}};

struct EFI_ACPI_TABLE_PROTOCOL;

// The table is copied; `table_key` names the copy for uninstalling.
using EFI_ACPI_TABLE_INSTALL_ACPI_TABLE = EFI_STATUS(EFIAPI*)(EFI_ACPI_TABLE_PROTOCOL* self,
                                                              const void* table, UINTN size,
                                                              UINTN* table_key);
using EFI_ACPI_TABLE_UNINSTALL_ACPI_TABLE = EFI_STATUS(EFIAPI*)(EFI_ACPI_TABLE_PROTOCOL* self,
                                                                UINTN table_key);

struct EFI_ACPI_TABLE_PROTOCOL {
  EFI_ACPI_TABLE_INSTALL_ACPI_TABLE install_acpi_table;
  EFI_ACPI_TABLE_UNINSTALL_ACPI_TABLE uninstall_acpi_table;
};
static_assert(sizeof(EFI_ACPI_TABLE_PROTOCOL) == 16);

inline constexpr size_t kAcpiOemIdBytes = 6;
inline constexpr size_t kAcpiOemTableIdBytes = 8;

#pragma pack(push, 1)
// The header every ACPI description table starts with; the checksum makes the whole table's
// bytes sum to zero.
struct EFI_ACPI_DESCRIPTION_HEADER {
  uint32_t signature;
  uint32_t length;
  uint8_t revision;
  uint8_t checksum;
  uint8_t oem_id[kAcpiOemIdBytes];
  uint8_t oem_table_id[kAcpiOemTableIdBytes];
  uint32_t oem_revision;
  uint32_t creator_id;
  uint32_t creator_revision;
};

struct EFI_ACPI_BOOT_GRAPHICS_RESOURCE_TABLE {
  EFI_ACPI_DESCRIPTION_HEADER header;
  uint16_t version;
  uint8_t status;      // bit 0: the image is displayed
  uint8_t image_type;  // 0: a BMP image
  uint64_t image_address;
  uint32_t image_offset_x;
  uint32_t image_offset_y;
};
#pragma pack(pop)
static_assert(sizeof(EFI_ACPI_DESCRIPTION_HEADER) == 36);
static_assert(offsetof(EFI_ACPI_DESCRIPTION_HEADER, oem_id) == 10);
static_assert(offsetof(EFI_ACPI_DESCRIPTION_HEADER, creator_revision) == 32);
static_assert(sizeof(EFI_ACPI_BOOT_GRAPHICS_RESOURCE_TABLE) == 56);
static_assert(offsetof(EFI_ACPI_BOOT_GRAPHICS_RESOURCE_TABLE, status) == 38);
static_assert(offsetof(EFI_ACPI_BOOT_GRAPHICS_RESOURCE_TABLE, image_address) == 40);
static_assert(offsetof(EFI_ACPI_BOOT_GRAPHICS_RESOURCE_TABLE, image_offset_y) == 52);

inline constexpr uint32_t kBgrtSignature = 0x54524742;  // "BGRT"
inline constexpr uint8_t kBgrtRevision = 1;
inline constexpr uint16_t kBgrtVersion = 1;
inline constexpr uint8_t kBgrtDisplayed = 0x01;
inline constexpr uint8_t kBgrtImageTypeBmp = 0;
