// The board's image archive: the image set's PNG files packed by the build into one raw section,
// with an index of image ids in front. The parser checks the index once; every lookup after that
// hands out a span into the archive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/byte_reader.h"
#include "uefi/base.h"

// The archive's firmware-volume file.
inline constexpr EFI_GUID kImageArchiveFileGuid = {
    0x7D2E91B4, 0x3C6A, 0x4F58, {0x9E, 0x07, 0xB1, 0xA4, 0xC8, 0x5D, 0x2F, 0x63}};

inline constexpr uint32_t kImageArchiveSignature = 0x534D4946;  // "FIMS"
inline constexpr uint16_t kImageArchiveVersion = 1;

struct IMAGE_ARCHIVE_HEADER {
  uint32_t signature;
  uint16_t version;
  uint16_t count;
  EFI_GUID image_set;
};
static_assert(sizeof(IMAGE_ARCHIVE_HEADER) == 24);
static_assert(offsetof(IMAGE_ARCHIVE_HEADER, image_set) == 8);

// Entries are sorted by id; offsets count from the archive's first byte.
struct IMAGE_ARCHIVE_ENTRY {
  uint16_t id;
  uint16_t reserved;
  uint32_t offset;
  uint32_t size;
};
static_assert(sizeof(IMAGE_ARCHIVE_ENTRY) == 12);
static_assert(offsetof(IMAGE_ARCHIVE_ENTRY, offset) == 4);
static_assert(offsetof(IMAGE_ARCHIVE_ENTRY, size) == 8);

class ImageArchive {
 public:
  // The archive in `bytes`, or nullopt when its header, its order or an entry's extent is wrong.
  // The result points into `bytes`.
  static std::optional<ImageArchive> Parse(ByteSpan bytes);

  const EFI_GUID& ImageSet() const { return image_set_; }
  size_t Count() const { return count_; }
  // The file of an image; empty when the archive has no such id.
  ByteSpan Find(uint16_t id) const;

 private:
  ImageArchive(ByteSpan bytes, EFI_GUID image_set, size_t count)
      : bytes_(bytes), image_set_(image_set), count_(count) {}
  IMAGE_ARCHIVE_ENTRY EntryAt(size_t index) const;

  ByteSpan bytes_;
  EFI_GUID image_set_;
  size_t count_;
};
