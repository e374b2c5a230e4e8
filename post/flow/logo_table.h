// The boot-logo table: the ACPI BGRT that tells the operating system where the firmware's logo
// lies, with a BMP copy of the logo taken from the screen. It is installed only when the logo was
// drawn in the panel's native mode; its displayed bit is cleared, with the checksum kept valid,
// whenever something draws over the logo.
#pragma once

#include "uefi/acpi.h"
#include "uefi/base.h"

// The installed table copy, or null, and its key.
extern EFI_ACPI_BOOT_GRAPHICS_RESOURCE_TABLE* gBootLogoTable;
extern UINTN gBootLogoTableKey;

// The logo extent copied from the screen as a 24-bit bottom-up BMP in a pool buffer of at least
// 4 MB; null without graphics output, an empty extent or memory.
uint8_t* CaptureLogoAsBmp();
// The 56 bytes of the table, displayed bit set, checksum made.
void BuildBgrtTable(EFI_ACPI_BOOT_GRAPHICS_RESOURCE_TABLE* table, uint64_t image_address,
                    uint32_t offset_x, uint32_t offset_y);
// Installs the table for `image`; on failure the previous table state stays (and `image` is
// freed when no table refers to it).
void InstallBgrtTable(uint8_t* image, uint32_t offset_x, uint32_t offset_y);
// Something draws over the logo: the displayed bit is cleared and the table installed again.
void InvalidateBootLogo();
// Before a legacy boot: the table and its image are withdrawn.
void RemoveBgrtTable();
// Sets the graphics mode back to the resolution the logo was drawn in, when it differs.
void RestorePostGraphicsMode();
