#include "frontend/tools/capsule_walk.h"

#include <zlib.h>

#include "frontend/tools/lzma_expand.h"

namespace {

// Volumes are looked for only where a flash block could begin.
constexpr size_t kVolumeScanStep = 4096;
constexpr size_t kVolumeSignatureOffset = offsetof(EFI_FIRMWARE_VOLUME_HEADER, signature);
constexpr size_t kVolumeLengthOffset = offsetof(EFI_FIRMWARE_VOLUME_HEADER, fv_length);
constexpr size_t kVolumeHeaderLengthOffset = offsetof(EFI_FIRMWARE_VOLUME_HEADER, header_length);
constexpr size_t kExtHeaderOffsetOffset = offsetof(EFI_FIRMWARE_VOLUME_HEADER, ext_header_offset);
constexpr size_t kExtHeaderSizeOffset = offsetof(EFI_FIRMWARE_VOLUME_EXT_HEADER, ext_header_size);
constexpr uint8_t kFreeSpaceState = 0xFF;

constexpr size_t kFileHeaderSize = sizeof(EFI_FFS_FILE_HEADER);
constexpr size_t kLargeFileHeaderSize = sizeof(EFI_FFS_FILE_HEADER2);
constexpr size_t kFileTypeOffset = offsetof(EFI_FFS_FILE_HEADER, type);
constexpr size_t kFileStateOffset = offsetof(EFI_FFS_FILE_HEADER, state);

constexpr size_t kSectionHeaderSize = sizeof(EFI_COMMON_SECTION_HEADER);
constexpr size_t kLargeSectionHeaderSize = sizeof(EFI_COMMON_SECTION_HEADER2);
constexpr uint32_t kEndOfSections = 0xFFFFFFFF;
// A compression section's fields after its common header: the unpacked length and the kind.
constexpr size_t kCompressionFieldsSize = sizeof(EFI_COMPRESSION_SECTION) - kSectionHeaderSize;
// A GUID-defined section's fields after its common header: the GUID, data offset, attributes.
constexpr size_t kGuidDefinedFieldsSize = sizeof(EFI_GUID_DEFINED_SECTION) - kSectionHeaderSize;
constexpr size_t kCrc32FieldSize = sizeof(uint32_t);

// Capsules are a few MiB; these keep a hostile one from nesting or expanding without end.
constexpr unsigned kMaxNesting = 8;
constexpr size_t kMaxExpandedBytes = 64u << 20;

constexpr size_t AlignUp(size_t value, size_t alignment) {
  return (value + alignment - 1) / alignment * alignment;
}

uint32_t Le32At(ByteSpan bytes, size_t offset) {
  ByteReader reader(bytes);
  reader.Seek(offset);
  return reader.Le32();
}

// The file's size and header size, or false when the header does not fit the volume's rest.
bool MeasureFile(ByteSpan rest, size_t* size, size_t* header_size) {
  ByteReader reader(rest);
  reader.Seek(offsetof(EFI_FFS_FILE_HEADER, attributes));
  const uint8_t attributes = reader.Le8();
  const uint32_t small_size = reader.Le24();
  reader.Skip(1);
  if (reader.Failed()) return false;
  if ((attributes & FFS_ATTRIB_LARGE_FILE) != 0) {
    const uint64_t large_size = reader.Le64();
    if (reader.Failed() || large_size > rest.size()) return false;
    *size = static_cast<size_t>(large_size);
    *header_size = kLargeFileHeaderSize;
  } else {
    *size = small_size;
    *header_size = kFileHeaderSize;
  }
  return *size >= *header_size && *size <= rest.size();
}

// Where the volume's first file begins, or 0 when its headers do not fit it.
size_t FirstFileOffset(ByteSpan volume) {
  ByteReader reader(volume);
  reader.Seek(kVolumeHeaderLengthOffset);
  const uint16_t header_length = reader.Le16();
  reader.Seek(kExtHeaderOffsetOffset);
  const uint16_t ext_offset = reader.Le16();
  if (reader.Failed() || header_length < sizeof(EFI_FIRMWARE_VOLUME_HEADER) ||
      header_length > volume.size()) {
    return 0;
  }
  if (ext_offset == 0) return AlignUp(header_length, kFfsFileAlignment);
  if (ext_offset < header_length) return 0;
  reader.Seek(ext_offset + kExtHeaderSizeOffset);
  const uint32_t ext_size = reader.Le32();
  if (reader.Failed() || ext_size > volume.size() - ext_offset) return 0;
  return AlignUp(ext_offset + size_t{ext_size}, kFfsFileAlignment);
}

}  // namespace

// Counts one level of nesting for as long as it lives.
class ExpansionDepth {
 public:
  explicit ExpansionDepth(CapsuleWalk* walk) : walk_(walk) { ++walk_->depth_; }
  ~ExpansionDepth() { --walk_->depth_; }
  ExpansionDepth(const ExpansionDepth&) = delete;
  ExpansionDepth& operator=(const ExpansionDepth&) = delete;
  bool TooDeep() const { return walk_->depth_ > kMaxNesting; }

 private:
  CapsuleWalk* walk_;
};

size_t SectionHeaderSize(ByteSpan section) {
  ByteReader reader(section);
  return reader.Le24() == kSectionExtendedSizeMarker ? kLargeSectionHeaderSize : kSectionHeaderSize;
}

ByteSpan SectionBody(ByteSpan section) {
  const size_t header = SectionHeaderSize(section);
  return header <= section.size() ? section.subspan(header) : ByteSpan();
}

MutableByteSpan CapsuleWalk::NewBuffer(size_t size) {
  if (size == 0 || size > kMaxExpandedBytes - expanded_bytes_) return {};
  PoolPtr<uint8_t> buffer = AllocatePool<uint8_t>(size);
  if (buffer == nullptr) return {};
  expanded_bytes_ += size;
  const MutableByteSpan bytes(buffer.get(), size);
  buffers_.push_back(std::move(buffer));
  return bytes;
}

EFI_STATUS CapsuleWalk::FindFfsFileInCapsule(ByteSpan image, const EFI_GUID& name, ByteSpan* file) {
  const ExpansionDepth depth(this);
  if (depth.TooDeep()) return EFI_NOT_FOUND;
  size_t at = 0;
  while (at < image.size()) {
    const ByteSpan rest = image.subspan(at);
    if (Le32At(rest, kVolumeSignatureOffset) != EFI_FVH_SIGNATURE) {
      at += kVolumeScanStep;
      continue;
    }
    ByteReader reader(rest);
    reader.Seek(kVolumeLengthOffset);
    const uint64_t length = reader.Le64();
    // A volume that claims more than the buffer holds is walked up to the buffer's end.
    const size_t volume_size = length > rest.size() ? rest.size() : static_cast<size_t>(length);
    if (volume_size < sizeof(EFI_FIRMWARE_VOLUME_HEADER)) {
      at += kVolumeScanStep;
      continue;
    }
    if (FindFileInVolume(rest.first(volume_size), name, file) == EFI_SUCCESS) return EFI_SUCCESS;
    at += volume_size;
  }
  return EFI_NOT_FOUND;
}

EFI_STATUS CapsuleWalk::FindFileInVolume(ByteSpan volume, const EFI_GUID& name, ByteSpan* file) {
  size_t at = FirstFileOffset(volume);
  if (at == 0) return EFI_NOT_FOUND;
  while (at + kFileHeaderSize <= volume.size()) {
    const ByteSpan rest = volume.subspan(at);
    if (rest[kFileStateOffset] == kFreeSpaceState) break;
    size_t size = 0;
    size_t header_size = 0;
    if (!MeasureFile(rest, &size, &header_size)) break;
    const ByteSpan candidate = rest.first(size);
    if (ByteReader(candidate).Guid() == name) {
      *file = candidate;
      return EFI_SUCCESS;
    }
    if (candidate[kFileTypeOffset] == EFI_FV_FILETYPE_FIRMWARE_VOLUME_IMAGE) {
      ByteSpan image_section;
      if (FindInSectionStream(candidate.subspan(header_size), EFI_SECTION_FIRMWARE_VOLUME_IMAGE,
                              &image_section) == EFI_SUCCESS &&
          FindFfsFileInCapsule(SectionBody(image_section), name, file) == EFI_SUCCESS) {
        return EFI_SUCCESS;
      }
    }
    at += AlignUp(size, kFfsFileAlignment);
  }
  return EFI_NOT_FOUND;
}

EFI_STATUS CapsuleWalk::FindSectionOfType(ByteSpan data, const EFI_GUID* file_name,
                                          EFI_SECTION_TYPE type, ByteSpan* section) {
  if (file_name == nullptr) return FindInSectionStream(data, type, section);
  ByteSpan file;
  if (FindFfsFileInCapsule(data, *file_name, &file) != EFI_SUCCESS) return EFI_NOT_FOUND;
  const uint8_t file_type = file[kFileTypeOffset];
  if (file_type == EFI_FV_FILETYPE_RAW || file_type == EFI_FV_FILETYPE_FFS_PAD) {
    return EFI_NOT_FOUND;
  }
  size_t size = 0;
  size_t header_size = 0;
  if (!MeasureFile(file, &size, &header_size)) return EFI_NOT_FOUND;
  return FindInSectionStream(file.subspan(header_size), type, section);
}

EFI_STATUS CapsuleWalk::FindInSectionStream(ByteSpan stream, EFI_SECTION_TYPE type,
                                            ByteSpan* section) {
  const ExpansionDepth depth(this);
  if (depth.TooDeep()) return EFI_NOT_FOUND;
  size_t at = 0;
  while (stream.size() - at >= kSectionHeaderSize) {
    const ByteSpan rest = stream.subspan(at);
    ByteReader reader(rest);
    if (Le32At(rest, 0) == kEndOfSections) return EFI_NOT_FOUND;
    uint32_t size = reader.Le24();
    const EFI_SECTION_TYPE section_type = reader.Le8();
    size_t header_size = kSectionHeaderSize;
    if (size == kSectionExtendedSizeMarker) {
      size = reader.Le32();
      header_size = kLargeSectionHeaderSize;
    }
    if (reader.Failed() || size < header_size || size > rest.size()) return EFI_NOT_FOUND;
    const ByteSpan candidate = rest.first(size);
    if (section_type == type) {
      *section = candidate;
      return EFI_SUCCESS;
    }
    if (section_type == EFI_SECTION_COMPRESSION &&
        DecompressSection(candidate, type, section) == EFI_SUCCESS) {
      return EFI_SUCCESS;
    }
    if (section_type == EFI_SECTION_GUID_DEFINED &&
        SearchGuidDefined(candidate, type, section) == EFI_SUCCESS) {
      return EFI_SUCCESS;
    }
    at += AlignUp(size, kSectionAlignment);
    if (at > stream.size()) break;
  }
  return EFI_NOT_FOUND;
}

EFI_STATUS CapsuleWalk::DecompressSection(ByteSpan section, EFI_SECTION_TYPE type,
                                          ByteSpan* found) {
  if (decompress_ == nullptr) return EFI_NOT_FOUND;
  ByteReader reader(SectionBody(section));
  reader.Skip(sizeof(uint32_t));  // the stated unpacked length; the decoders state their own
  const uint8_t kind = reader.Le8();
  const ByteSpan data = reader.Rest();
  if (reader.Failed()) return EFI_NOT_FOUND;
  static_assert(kCompressionFieldsSize == 5);
  if (kind == EFI_NOT_COMPRESSED) return FindInSectionStream(data, type, found);
  MutableByteSpan out;
  if (kind == EFI_STANDARD_COMPRESSION) {
    uint32_t out_size = 0;
    uint32_t scratch_size = 0;
    if (data.size() > UINT32_MAX) return EFI_NOT_FOUND;
    const auto data_size = static_cast<uint32_t>(data.size());
    if (EFI_ERROR(
            decompress_->get_info(decompress_, data.data(), data_size, &out_size, &scratch_size))) {
      return EFI_NOT_FOUND;
    }
    out = NewBuffer(out_size);
    const MutableByteSpan scratch = NewBuffer(scratch_size);
    if (out.empty() || (scratch_size != 0 && scratch.empty()) ||
        EFI_ERROR(decompress_->decompress(decompress_, data.data(), data_size, out.data(), out_size,
                                          scratch.data(), scratch_size))) {
      return EFI_NOT_FOUND;
    }
  } else {
    const std::optional<uint32_t> out_size = LzmaUnpackedSize(data);
    if (!out_size) return EFI_NOT_FOUND;
    out = NewBuffer(*out_size);
    if (out.empty() || !ExpandLzma(data, out)) return EFI_NOT_FOUND;
  }
  return FindInSectionStream(out, type, found);
}

EFI_STATUS CapsuleWalk::SearchGuidDefined(ByteSpan section, EFI_SECTION_TYPE type,
                                          ByteSpan* found) {
  const size_t header_size = SectionHeaderSize(section);
  ByteReader reader(section);
  reader.Seek(header_size);
  const EFI_GUID definition = reader.Guid();
  const uint16_t data_offset = reader.Le16();
  reader.Skip(sizeof(uint16_t));  // attributes: whether processing is needed is ours to know
  if (reader.Failed() || data_offset < header_size + kGuidDefinedFieldsSize ||
      data_offset > section.size()) {
    return EFI_NOT_FOUND;
  }
  const ByteSpan data = section.subspan(data_offset);
  if (definition == kCrc32GuidedSectionGuid) {
    // The CRC follows the fixed fields; data whose CRC does not match fail authentication.
    const uint32_t stated = reader.Le32();
    if (reader.Failed() || reader.Position() > data_offset || data.size() > UINT32_MAX) {
      return EFI_NOT_FOUND;
    }
    static_assert(kCrc32FieldSize == 4);
    const uLong actual = crc32(crc32(0L, Z_NULL, 0), data.data(), static_cast<uInt>(data.size()));
    if (actual != stated) return EFI_NOT_FOUND;
    return FindInSectionStream(data, type, found);
  }
  if (definition == kLzmaCustomDecompressGuid) {
    const std::optional<uint32_t> out_size = LzmaUnpackedSize(data);
    if (!out_size) return EFI_NOT_FOUND;
    const MutableByteSpan out = NewBuffer(*out_size);
    if (out.empty() || !ExpandLzma(data, out)) return EFI_NOT_FOUND;
    return FindInSectionStream(out, type, found);
  }
  // Any other wrapper would need code the capsule names: it is passed over.
  return EFI_NOT_FOUND;
}
