#include "tests/fake/firmware_volume.h"

#include <algorithm>
#include <cstring>

#include "tests/fake/pool.h"

namespace {

// Encapsulations nest only this deep before the stream counts as corrupt.
constexpr int kMaxSectionDepth = 8;
constexpr size_t kCompressionHeaderExtra = 5;  // Uncompressed length and compression type.
constexpr uint8_t kErasedByte = 0xFF;

size_t AlignUp(size_t value, size_t alignment) {
  return (value + alignment - 1) / alignment * alignment;
}

// Walks one level of a section stream; `instance` counts down across nested levels.
std::optional<ByteSpan> Walk(ByteSpan sections, EFI_SECTION_TYPE type, size_t& instance,
                             int depth) {
  if (depth > kMaxSectionDepth) return std::nullopt;
  size_t start = 0;
  while (start + sizeof(EFI_COMMON_SECTION_HEADER) <= sections.size()) {
    ByteReader reader(sections.subspan(start));
    size_t size = reader.Le24();
    const EFI_SECTION_TYPE section_type = reader.Le8();
    size_t header = sizeof(EFI_COMMON_SECTION_HEADER);
    if (size == kSectionExtendedSizeMarker) {
      size = reader.Le32();
      header = sizeof(EFI_COMMON_SECTION_HEADER2);
    }
    if (reader.Failed() || size < header || size > sections.size() - start) return std::nullopt;
    const ByteSpan whole = sections.subspan(start, size);
    if (section_type == type) {
      if (instance == 0) return whole.subspan(header);
      --instance;
    }
    std::optional<ByteSpan> inner;
    if (section_type == EFI_SECTION_GUID_DEFINED) {
      ByteReader guided(whole.subspan(header));
      guided.Guid();
      const uint16_t data_offset = guided.Le16();
      const uint16_t attributes = guided.Le16();
      if (guided.Failed() || data_offset > whole.size()) return std::nullopt;
      if ((attributes & EFI_GUIDED_SECTION_PROCESSING_REQUIRED) == 0) {
        inner = Walk(whole.subspan(data_offset), type, instance, depth + 1);
      }
    } else if (section_type == EFI_SECTION_COMPRESSION) {
      ByteReader compressed(whole.subspan(header));
      compressed.Le32();
      const uint8_t compression = compressed.Le8();
      if (compressed.Failed()) return std::nullopt;
      if (compression == EFI_NOT_COMPRESSED) {
        inner = Walk(whole.subspan(header + kCompressionHeaderExtra), type, instance, depth + 1);
      }
    }
    if (inner) return inner;
    start = AlignUp(start + size, kSectionAlignment);
  }
  return std::nullopt;
}

EFI_STATUS EFIAPI GetVolumeAttributes(const EFI_FIRMWARE_VOLUME2_PROTOCOL*,
                                      EFI_FV_ATTRIBUTES* attributes) {
  if (attributes == nullptr) return EFI_INVALID_PARAMETER;
  *attributes = EFI_FV2_READ_STATUS | EFI_FV2_READ_ENABLE_CAP | EFI_FV2_MEMORY_MAPPED;
  return EFI_SUCCESS;
}
EFI_STATUS EFIAPI SetVolumeAttributes(const EFI_FIRMWARE_VOLUME2_PROTOCOL*, EFI_FV_ATTRIBUTES*) {
  return EFI_UNSUPPORTED;
}
EFI_STATUS EFIAPI ReadFile(const EFI_FIRMWARE_VOLUME2_PROTOCOL* self, const EFI_GUID* name,
                           void** buffer, UINTN* buffer_size, EFI_FV_FILETYPE* found_type,
                           EFI_FV_FILE_ATTRIBUTES* attributes, uint32_t* authentication_status) {
  return OwnerOf<FakeFirmwareVolume>(self).ReadFile(name, buffer, buffer_size, found_type,
                                                    attributes, authentication_status);
}
EFI_STATUS EFIAPI ReadSection(const EFI_FIRMWARE_VOLUME2_PROTOCOL* self, const EFI_GUID* name,
                              EFI_SECTION_TYPE type, UINTN instance, void** buffer,
                              UINTN* buffer_size, uint32_t* authentication_status) {
  return OwnerOf<FakeFirmwareVolume>(self).ReadSection(name, type, instance, buffer, buffer_size,
                                                       authentication_status);
}
EFI_STATUS EFIAPI WriteFile(const EFI_FIRMWARE_VOLUME2_PROTOCOL*, uint32_t, EFI_FV_WRITE_POLICY,
                            EFI_FV_WRITE_FILE_DATA*) {
  return EFI_WRITE_PROTECTED;
}
EFI_STATUS EFIAPI GetNextFile(const EFI_FIRMWARE_VOLUME2_PROTOCOL* self, void* key,
                              EFI_FV_FILETYPE* type, EFI_GUID* name,
                              EFI_FV_FILE_ATTRIBUTES* attributes, UINTN* size) {
  return OwnerOf<FakeFirmwareVolume>(self).GetNextFile(key, type, name, attributes, size);
}
EFI_STATUS EFIAPI GetInfo(const EFI_FIRMWARE_VOLUME2_PROTOCOL*, const EFI_GUID*, UINTN*, void*) {
  return EFI_UNSUPPORTED;
}
EFI_STATUS EFIAPI SetInfo(const EFI_FIRMWARE_VOLUME2_PROTOCOL*, const EFI_GUID*, UINTN,
                          const void*) {
  return EFI_UNSUPPORTED;
}

// The key of GetNextFile: the index of the next file.
struct NEXT_FILE_KEY {
  uint64_t next;
};

}  // namespace

std::optional<ByteSpan> FindSection(ByteSpan sections, EFI_SECTION_TYPE type, size_t instance) {
  return Walk(sections, type, instance, 0);
}

FakeFirmwareVolume::FakeFirmwareVolume(FakePool& pool) : pool_(pool) {
  protocol_ = {{GetVolumeAttributes, SetVolumeAttributes, ::ReadFile, ::ReadSection, WriteFile,
                ::GetNextFile, sizeof(NEXT_FILE_KEY), nullptr, GetInfo, SetInfo},
               this};
}

std::optional<std::vector<FakeFirmwareVolume::FILE>> FakeFirmwareVolume::Parse(ByteSpan volume) {
  ByteReader header(volume);
  header.Skip(sizeof(EFI_FIRMWARE_VOLUME_HEADER::zero_vector));
  const EFI_GUID file_system = header.Guid();
  const uint64_t length = header.Le64();
  const uint32_t signature = header.Le32();
  header.Le32();
  const uint16_t header_length = header.Le16();
  if (header.Failed() || signature != EFI_FVH_SIGNATURE || length > volume.size() ||
      header_length > length ||
      !(file_system == kFirmwareFileSystem2Guid || file_system == kFirmwareFileSystem3Guid)) {
    return std::nullopt;
  }
  std::vector<FILE> files;
  size_t at = AlignUp(header_length, kFfsFileAlignment);
  while (at + sizeof(EFI_FFS_FILE_HEADER) <= length) {
    ByteReader file(volume.subspan(at, length - at));
    const ByteSpan first = volume.subspan(at, sizeof(EFI_FFS_FILE_HEADER));
    if (std::all_of(first.begin(), first.end(), [](uint8_t b) { return b == kErasedByte; })) break;
    FILE record;
    record.name = file.Guid();
    file.Le16();
    record.type = file.Le8();
    record.attributes = file.Le8();
    size_t size = file.Le24();
    file.Le8();
    size_t header_size = sizeof(EFI_FFS_FILE_HEADER);
    if ((record.attributes & FFS_ATTRIB_LARGE_FILE) != 0) {
      size = file.Le64();
      header_size = sizeof(EFI_FFS_FILE_HEADER2);
    }
    if (file.Failed() || size < header_size || size > length - at) return std::nullopt;
    const ByteSpan body = volume.subspan(at + header_size, size - header_size);
    record.sections.assign(body.begin(), body.end());
    if (record.type != EFI_FV_FILETYPE_FFS_PAD) files.push_back(std::move(record));
    at = AlignUp(at + size, kFfsFileAlignment);
  }
  return files;
}

bool FakeFirmwareVolume::AddFfsFile(ByteSpan file) {
  ByteReader reader(file);
  FILE record;
  record.name = reader.Guid();
  reader.Le16();
  record.type = reader.Le8();
  record.attributes = reader.Le8();
  const uint32_t size = reader.Le24();
  reader.Le8();
  if (reader.Failed() || size != file.size()) return false;
  const ByteSpan body = reader.Rest();
  record.sections.assign(body.begin(), body.end());
  AddFile(std::move(record));
  return true;
}

const FakeFirmwareVolume::FILE* FakeFirmwareVolume::FindFile(const EFI_GUID& name) const {
  for (const FILE& file : files_) {
    if (file.name == name) return &file;
  }
  return nullptr;
}

EFI_STATUS FakeFirmwareVolume::Deliver(ByteSpan data, void** buffer, UINTN* buffer_size) {
  if (*buffer == nullptr) {
    *buffer = pool_.Duplicate(data.data(), data.size());
    if (*buffer == nullptr) return EFI_OUT_OF_RESOURCES;
    *buffer_size = data.size();
    return EFI_SUCCESS;
  }
  const size_t copied = std::min<size_t>(*buffer_size, data.size());
  if (copied != 0) std::memcpy(*buffer, data.data(), copied);
  const bool truncated = *buffer_size < data.size();
  *buffer_size = data.size();
  return truncated ? EFI_WARN_BUFFER_TOO_SMALL : EFI_SUCCESS;
}

EFI_STATUS FakeFirmwareVolume::ReadFile(const EFI_GUID* name, void** buffer, UINTN* buffer_size,
                                        EFI_FV_FILETYPE* found_type,
                                        EFI_FV_FILE_ATTRIBUTES* attributes,
                                        uint32_t* authentication_status) {
  if (name == nullptr || buffer_size == nullptr || found_type == nullptr || attributes == nullptr ||
      authentication_status == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  const FILE* file = FindFile(*name);
  if (file == nullptr) return EFI_NOT_FOUND;
  *found_type = file->type;
  *attributes = EFI_FV_FILE_ATTRIB_MEMORY_MAPPED;
  *authentication_status = 0;
  if (buffer == nullptr) {
    *buffer_size = file->sections.size();
    return EFI_SUCCESS;
  }
  return Deliver(file->sections, buffer, buffer_size);
}

EFI_STATUS FakeFirmwareVolume::ReadSection(const EFI_GUID* name, EFI_SECTION_TYPE type,
                                           UINTN instance, void** buffer, UINTN* buffer_size,
                                           uint32_t* authentication_status) {
  if (name == nullptr || buffer == nullptr || buffer_size == nullptr ||
      authentication_status == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  const FILE* file = FindFile(*name);
  if (file == nullptr) return EFI_NOT_FOUND;
  *authentication_status = 0;
  if (type == EFI_SECTION_ALL) return Deliver(file->sections, buffer, buffer_size);
  const std::optional<ByteSpan> section = FindSection(file->sections, type, instance);
  if (!section) return EFI_NOT_FOUND;
  return Deliver(*section, buffer, buffer_size);
}

EFI_STATUS FakeFirmwareVolume::GetNextFile(void* key, EFI_FV_FILETYPE* type, EFI_GUID* name,
                                           EFI_FV_FILE_ATTRIBUTES* attributes, UINTN* size) {
  if (key == nullptr || type == nullptr || name == nullptr || attributes == nullptr ||
      size == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  NEXT_FILE_KEY position;
  std::memcpy(&position, key, sizeof(position));
  for (uint64_t i = position.next; i < files_.size(); ++i) {
    const FILE& file = files_[i];
    if (*type != EFI_FV_FILETYPE_ALL && file.type != *type) continue;
    position.next = i + 1;
    std::memcpy(key, &position, sizeof(position));
    *type = file.type;
    *name = file.name;
    *attributes = EFI_FV_FILE_ATTRIB_MEMORY_MAPPED;
    *size = file.sections.size();
    return EFI_SUCCESS;
  }
  return EFI_NOT_FOUND;
}
