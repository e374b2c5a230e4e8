// Builders of firmware-volume bytes for tests: sections, FFS files of sections and whole
// volumes, laid out as the PI standard and the reference board's flash expect them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/byte_reader.h"
#include "uefi/firmware_volume.h"

using Bytes = std::vector<uint8_t>;

Bytes Section(EFI_SECTION_TYPE type, ByteSpan body);
Bytes RawSection(ByteSpan body);
Bytes FreeformSection(const EFI_GUID& sub_type, ByteSpan body);
Bytes UserInterfaceSection(const std::u16string& name);
// A GUID-defined section around already built sections.
Bytes GuidDefinedSection(const EFI_GUID& definition, uint16_t attributes,
                         const std::vector<Bytes>& sections);

// An FFS file with a valid header checksum, the fixed file checksum, and the state of a valid
// file in a volume of erase polarity 1.
Bytes FfsFile(const EFI_GUID& name, EFI_FV_FILETYPE type, const std::vector<Bytes>& sections);

// A volume of FFS2 files with one block map entry, padded with 0xFF to whole blocks.
Bytes FirmwareVolume(const std::vector<Bytes>& files);
