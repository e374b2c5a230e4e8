/*
 * Builds firmware sections, volumes and capsules byte by byte, by nesting: a section's body is
 * assembled here, Section adds the four-byte common header in front, and DriverVolume and
 * FirmwareCapsule wrap the result further. Offsets within a body are therefore four less than in
 * the finished section.
 */
#include "tests/frontend/tools/capsule_fixtures.h"

#include <zlib.h>

#include <cstring>

#include "uefi/platform_flash.h"

Bytes Concat(const std::vector<Bytes>& parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

Bytes TextBytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

Bytes DriverSection() { return Section(EFI_SECTION_PE32, TextBytes(kDriverBody)); }

Bytes LzmaOfDriverSection() {
  return {0x5d, 0x00, 0x10, 0x00, 0x00, 0x14, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0a,
          0x00, 0x2f, 0x21, 0x02, 0xba, 0xb2, 0x2a, 0xac, 0x01, 0x96, 0x5f, 0x99, 0xcb, 0xa3, 0x60,
          0x4f, 0x4f, 0x42, 0x7d, 0x97, 0x96, 0x17, 0xf0, 0xff, 0xff, 0xa4, 0x92, 0x00, 0x00};
}

Bytes CompressionSection(uint8_t kind, uint32_t unpacked, ByteSpan data) {
  // Four bytes of unpacked length, then the kind at byte 4.
  Bytes body(5);
  std::memcpy(body.data(), &unpacked, sizeof(unpacked));
  body[4] = kind;
  body.insert(body.end(), data.begin(), data.end());
  return Section(EFI_SECTION_COMPRESSION, body);
}

Bytes WrappedSection(const EFI_GUID& definition, ByteSpan data, bool crc_field) {
  const size_t header = sizeof(EFI_GUID_DEFINED_SECTION) + (crc_field ? 4 : 0);
  // The header is 24 bytes, or 28 with the CRC; the body leaves out the 4 that Section adds, while
  // the stored data offset counts them.
  Bytes body(header - 4);
  std::memcpy(body.data(), &definition, sizeof(definition));
  const auto data_offset = static_cast<uint16_t>(header);
  std::memcpy(body.data() + 16, &data_offset, sizeof(data_offset));
  body[18] = EFI_GUIDED_SECTION_PROCESSING_REQUIRED;
  if (crc_field) {
    const auto crc = static_cast<uint32_t>(crc32(0, data.data(), static_cast<uInt>(data.size())));
    std::memcpy(body.data() + 20, &crc, sizeof(crc));
  }
  body.insert(body.end(), data.begin(), data.end());
  return Section(EFI_SECTION_GUID_DEFINED, body);
}

Bytes DriverVolume(const std::vector<Bytes>& sections) {
  // The other file comes first, so a search has to step over it.
  return FirmwareVolume(
      {FfsFile(kOtherFileGuid, EFI_FV_FILETYPE_DRIVER, {RawSection(TextBytes("x"))}),
       FfsFile(kFlashDriverFileGuid, EFI_FV_FILETYPE_DRIVER, sections)});
}

Bytes FirmwareCapsule(ByteSpan image, uint16_t image_offset) {
  // image_offset must be at least 30, where the last field written ends; the space up to the image
  // stays zero. Offset 4096 with a 100-byte image states a total of 4196.
  Bytes capsule(image_offset, 0);
  std::memcpy(capsule.data(), &kFirmwareCapsuleGuid, sizeof(kFirmwareCapsuleGuid));
  const auto header_size = static_cast<uint32_t>(image_offset);
  std::memcpy(capsule.data() + 16, &header_size, sizeof(header_size));
  const auto total = static_cast<uint32_t>(image_offset + image.size());
  std::memcpy(capsule.data() + 24, &total, sizeof(total));
  std::memcpy(capsule.data() + 28, &image_offset, sizeof(image_offset));
  capsule.insert(capsule.end(), image.begin(), image.end());
  return capsule;
}
