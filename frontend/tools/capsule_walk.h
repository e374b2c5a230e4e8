// Finds files and sections inside a firmware capsule: the capsule's volumes at 4-KiB steps, the
// FFS files of each volume and of the volumes nested in them, and the sections of a file through
// compression (UEFI standard and LZMA) and the GUID-defined wrappers we know how to open (CRC-32
// and LZMA). Every size and offset is checked against the buffer that holds it; nesting and the
// bytes expanded are capped; whatever does not fit is damage, reported as EFI_NOT_FOUND.
#pragma once

#include <cstdint>
#include <vector>

#include "browser/lib/pool.h"
#include "platform/byte_reader.h"
#include "uefi/base.h"
#include "uefi/decompress.h"
#include "uefi/firmware_volume.h"

// The state of one search: the decompressor the firmware lends for standard compression, and
// the buffers expanded on the way, which live as long as the walk (a found span may point into
// them).
class CapsuleWalk {
 public:
  // Without a decompressor every compression section is refused.
  explicit CapsuleWalk(EFI_DECOMPRESS_PROTOCOL* decompress) : decompress_(decompress) {}
  CapsuleWalk(const CapsuleWalk&) = delete;
  CapsuleWalk& operator=(const CapsuleWalk&) = delete;

  // The FFS file `name` (header included) in the volumes of `image`.
  EFI_STATUS FindFfsFileInCapsule(ByteSpan image, const EFI_GUID& name, ByteSpan* file);
  // The first section of `type` (header included). With a file name, among that file's
  // sections; without, `data` is itself a stream of sections.
  EFI_STATUS FindSectionOfType(ByteSpan data, const EFI_GUID* file_name, EFI_SECTION_TYPE type,
                               ByteSpan* section);

 private:
  friend class ExpansionDepth;

  EFI_STATUS FindFileInVolume(ByteSpan volume, const EFI_GUID& name, ByteSpan* file);
  EFI_STATUS FindInSectionStream(ByteSpan stream, EFI_SECTION_TYPE type, ByteSpan* section);
  EFI_STATUS DecompressSection(ByteSpan section, EFI_SECTION_TYPE type, ByteSpan* found);
  EFI_STATUS SearchGuidDefined(ByteSpan section, EFI_SECTION_TYPE type, ByteSpan* found);
  // A new buffer of `size` that the walk keeps; empty when the cap or the pool says no.
  MutableByteSpan NewBuffer(size_t size);

  EFI_DECOMPRESS_PROTOCOL* decompress_;
  std::vector<PoolPtr<uint8_t>> buffers_;
  size_t expanded_bytes_ = 0;
  unsigned depth_ = 0;
};

// The size of a section's header: 8 when it carries an extended size, else 4.
size_t SectionHeaderSize(ByteSpan section);
// What follows the section's header.
ByteSpan SectionBody(ByteSpan section);
