#include "reference-board/drivers/images/image_archive.h"

namespace {

IMAGE_ARCHIVE_ENTRY ReadEntry(ByteReader& reader) {
  IMAGE_ARCHIVE_ENTRY entry;
  entry.id = reader.Le16();
  entry.reserved = reader.Le16();
  entry.offset = reader.Le32();
  entry.size = reader.Le32();
  return entry;
}

}  // namespace

std::optional<ImageArchive> ImageArchive::Parse(ByteSpan bytes) {
  ByteReader reader(bytes);
  const uint32_t signature = reader.Le32();
  const uint16_t version = reader.Le16();
  const uint16_t count = reader.Le16();
  const EFI_GUID image_set = reader.Guid();
  if (reader.Failed() || signature != kImageArchiveSignature || version != kImageArchiveVersion) {
    return std::nullopt;
  }
  // Ascending ids let Find search by halves; every file must lie inside the archive.
  uint32_t previous_id = 0;
  for (size_t i = 0; i < count; ++i) {
    const IMAGE_ARCHIVE_ENTRY entry = ReadEntry(reader);
    if (reader.Failed()) return std::nullopt;
    if (i > 0 && entry.id <= previous_id) return std::nullopt;
    if (entry.size == 0 || entry.offset > bytes.size() ||
        entry.size > bytes.size() - entry.offset) {
      return std::nullopt;
    }
    previous_id = entry.id;
  }
  return ImageArchive(bytes, image_set, count);
}

IMAGE_ARCHIVE_ENTRY ImageArchive::EntryAt(size_t index) const {
  ByteReader reader(bytes_);
  reader.Seek(sizeof(IMAGE_ARCHIVE_HEADER) + index * sizeof(IMAGE_ARCHIVE_ENTRY));
  return ReadEntry(reader);
}

ByteSpan ImageArchive::Find(uint16_t id) const {
  size_t low = 0;
  size_t high = count_;
  while (low < high) {
    const size_t middle = low + (high - low) / 2;
    const IMAGE_ARCHIVE_ENTRY entry = EntryAt(middle);
    if (entry.id == id) return bytes_.subspan(entry.offset, entry.size);
    if (entry.id < id) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return {};
}
