// A firmware volume of the fake firmware: FFS files held in memory behind an instance of the
// FIRMWARE_VOLUME2 protocol. Sections are found as the standard says, through GUID-defined and
// compression sections that need no processing, instance by instance, into pool buffers the
// caller frees.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/byte_reader.h"
#include "tests/fake/bound_protocol.h"
#include "uefi/firmware_volume.h"

class FakePool;

class FakeFirmwareVolume {
 public:
  struct FILE {
    EFI_GUID name;
    EFI_FV_FILETYPE type;
    EFI_FFS_FILE_ATTRIBUTES attributes;
    std::vector<uint8_t> sections;  // The file's bytes after its header.
  };

  explicit FakeFirmwareVolume(FakePool& pool);

  // The files of a volume image; nullopt when its header or a file is corrupt.
  static std::optional<std::vector<FILE>> Parse(ByteSpan volume);

  void AddFile(FILE file) { files_.push_back(std::move(file)); }
  // Adds a file built with FfsFile().
  bool AddFfsFile(ByteSpan file);
  const std::vector<FILE>& Files() const { return files_; }

  EFI_FIRMWARE_VOLUME2_PROTOCOL* Protocol() { return &protocol_.protocol; }

  // Services (public for the protocol functions).
  EFI_STATUS ReadFile(const EFI_GUID* name, void** buffer, UINTN* buffer_size,
                      EFI_FV_FILETYPE* found_type, EFI_FV_FILE_ATTRIBUTES* attributes,
                      uint32_t* authentication_status);
  EFI_STATUS ReadSection(const EFI_GUID* name, EFI_SECTION_TYPE type, UINTN instance, void** buffer,
                         UINTN* buffer_size, uint32_t* authentication_status);
  EFI_STATUS GetNextFile(void* key, EFI_FV_FILETYPE* type, EFI_GUID* name,
                         EFI_FV_FILE_ATTRIBUTES* attributes, UINTN* size);

 private:
  const FILE* FindFile(const EFI_GUID& name) const;
  EFI_STATUS Deliver(ByteSpan data, void** buffer, UINTN* buffer_size);

  FakePool& pool_;
  BOUND_PROTOCOL<EFI_FIRMWARE_VOLUME2_PROTOCOL, FakeFirmwareVolume> protocol_;
  std::vector<FILE> files_;
};

// Finds the `instance`-th section of `type` in a section stream, looking inside encapsulations;
// the result is the section's data after its common header.
std::optional<ByteSpan> FindSection(ByteSpan sections, EFI_SECTION_TYPE type, size_t instance);
