// Capsules for the tests of the flash tools: the flash driver's file in the layouts a board
// maker's tools produce, and the wrappers around it.
#pragma once

#include <string_view>

#include "tests/fake/ffs_builder.h"
#include "uefi/platform_flash.h"

inline constexpr EFI_GUID kOtherFileGuid = {
    0x0b5e1a7c, 0x44d2, 0x4f3e, {0x9a, 0x61, 0x27, 0x0c, 0x8e, 0x13, 0x5d, 0x90}};
inline constexpr std::string_view kDriverBody = "the flash driver";

Bytes Concat(const std::vector<Bytes>& parts);
Bytes TextBytes(std::string_view text);
// A PE32 section holding kDriverBody.
Bytes DriverSection();
// The LZMA stream of DriverSection(), with its unpacked size stated.
Bytes LzmaOfDriverSection();
// A compression section: `kind` 0 stores `data`, 2 and up name LZMA.
Bytes CompressionSection(uint8_t kind, uint32_t unpacked, ByteSpan data);
// A GUID-defined section with data right after its header (and a CRC-32 field for CRC-32).
Bytes WrappedSection(const EFI_GUID& definition, ByteSpan data, bool crc_field);
// A volume that holds the driver's file with these sections, beside another file.
Bytes DriverVolume(const std::vector<Bytes>& sections);
// The firmware capsule header in front of `image` at `image_offset`.
Bytes FirmwareCapsule(ByteSpan image, uint16_t image_offset);
