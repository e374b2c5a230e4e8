#include "tests/fake/ffs_builder.h"

#include <cstring>

namespace {

constexpr size_t kVolumeBlockSize = 4096;
constexpr uint8_t kErasedByte = 0xFF;
constexpr EFI_FVB_ATTRIBUTES_2 kVolumeAttributes = 0x00030E06;
constexpr EFI_FFS_FILE_STATE kValidFileState = static_cast<EFI_FFS_FILE_STATE>(
    ~(EFI_FILE_HEADER_CONSTRUCTION | EFI_FILE_HEADER_VALID | EFI_FILE_DATA_VALID));

void Append(Bytes& bytes, const void* data, size_t size) {
  const auto* raw = static_cast<const uint8_t*>(data);
  bytes.insert(bytes.end(), raw, raw + size);
}

void PadTo(Bytes& bytes, size_t alignment, uint8_t fill) {
  while (bytes.size() % alignment != 0) bytes.push_back(fill);
}

}  // namespace

Bytes Section(EFI_SECTION_TYPE type, ByteSpan body) {
  Bytes section;
  const size_t small_size = sizeof(EFI_COMMON_SECTION_HEADER) + body.size();
  if (small_size < kSectionExtendedSizeMarker) {
    EFI_COMMON_SECTION_HEADER header{};
    SetLe24Field(header.size, static_cast<uint32_t>(small_size));
    header.type = type;
    Append(section, &header, sizeof(header));
  } else {
    EFI_COMMON_SECTION_HEADER2 header{};
    SetLe24Field(header.size, kSectionExtendedSizeMarker);
    header.type = type;
    header.extended_size = static_cast<uint32_t>(sizeof(header) + body.size());
    Append(section, &header, sizeof(header));
  }
  Append(section, body.data(), body.size());
  return section;
}

Bytes RawSection(ByteSpan body) { return Section(EFI_SECTION_RAW, body); }

Bytes FreeformSection(const EFI_GUID& sub_type, ByteSpan body) {
  Bytes data;
  Append(data, &sub_type, sizeof(sub_type));
  Append(data, body.data(), body.size());
  return Section(EFI_SECTION_FREEFORM_SUBTYPE_GUID, data);
}

Bytes UserInterfaceSection(const std::u16string& name) {
  Bytes data;
  Append(data, name.c_str(), (name.size() + 1) * sizeof(char16_t));
  return Section(EFI_SECTION_USER_INTERFACE, data);
}

Bytes GuidDefinedSection(const EFI_GUID& definition, uint16_t attributes,
                         const std::vector<Bytes>& sections) {
  Bytes inner;
  for (const Bytes& section : sections) {
    PadTo(inner, kSectionAlignment, 0);
    Append(inner, section.data(), section.size());
  }
  EFI_GUID_DEFINED_SECTION header{};
  SetLe24Field(header.common_header.size, static_cast<uint32_t>(sizeof(header) + inner.size()));
  header.common_header.type = EFI_SECTION_GUID_DEFINED;
  header.section_definition_guid = definition;
  header.data_offset = sizeof(header);
  header.attributes = attributes;
  Bytes section;
  Append(section, &header, sizeof(header));
  Append(section, inner.data(), inner.size());
  return section;
}

Bytes FfsFile(const EFI_GUID& name, EFI_FV_FILETYPE type, const std::vector<Bytes>& sections) {
  Bytes body;
  for (const Bytes& section : sections) {
    PadTo(body, kSectionAlignment, 0);
    Append(body, section.data(), section.size());
  }
  EFI_FFS_FILE_HEADER header{};
  header.name = name;
  header.type = type;
  SetLe24Field(header.size, static_cast<uint32_t>(sizeof(header) + body.size()));
  header.file_checksum = FFS_FIXED_CHECKSUM;
  // The header checksum makes the header's bytes sum to zero, counting neither the file
  // checksum nor the state.
  uint8_t sum = 0;
  const auto* raw = reinterpret_cast<const uint8_t*>(&header);
  for (size_t i = 0; i < sizeof(header); ++i) sum += raw[i];
  sum -= header.file_checksum;
  header.header_checksum = static_cast<uint8_t>(-sum);
  header.state = kValidFileState;
  Bytes file;
  Append(file, &header, sizeof(header));
  Append(file, body.data(), body.size());
  return file;
}

Bytes FirmwareVolume(const std::vector<Bytes>& files) {
  const size_t header_length =
      sizeof(EFI_FIRMWARE_VOLUME_HEADER) + 2 * sizeof(EFI_FV_BLOCK_MAP_ENTRY);
  Bytes volume(header_length, 0);
  for (const Bytes& file : files) {
    PadTo(volume, kFfsFileAlignment, kErasedByte);
    Append(volume, file.data(), file.size());
  }
  PadTo(volume, kVolumeBlockSize, kErasedByte);

  EFI_FIRMWARE_VOLUME_HEADER header{};
  header.file_system_guid = kFirmwareFileSystem2Guid;
  header.fv_length = volume.size();
  header.signature = EFI_FVH_SIGNATURE;
  header.attributes = kVolumeAttributes;
  header.header_length = static_cast<uint16_t>(header_length);
  header.revision = EFI_FVH_REVISION;
  const EFI_FV_BLOCK_MAP_ENTRY block_map[2] = {
      {static_cast<uint32_t>(volume.size() / kVolumeBlockSize), kVolumeBlockSize}, {0, 0}};
  std::memcpy(volume.data(), &header, sizeof(header));
  std::memcpy(volume.data() + sizeof(header), block_map, sizeof(block_map));
  // The header's 16-bit words sum to zero.
  uint16_t sum = 0;
  for (size_t i = 0; i < header_length; i += 2) sum += volume[i] | (volume[i + 1] << 8);
  const uint16_t checksum = static_cast<uint16_t>(-sum);
  std::memcpy(volume.data() + offsetof(EFI_FIRMWARE_VOLUME_HEADER, checksum), &checksum,
              sizeof(checksum));
  return volume;
}
