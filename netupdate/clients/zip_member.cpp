#include "netupdate/clients/zip_member.h"

#include <zlib.h>

namespace {

constexpr uint16_t kFlagEncrypted = 0x0001;
// Raw DEFLATE, no zlib or gzip wrapper, with the largest window.
constexpr int kRawDeflateWindowBits = -15;

bool IsPlainNameByte(uint8_t byte) { return byte >= 0x20 && byte < 0x7F; }

}  // namespace

const CHAR16* ZipRefusalText(ZIP_REFUSAL refusal) {
  switch (refusal) {
    case ZIP_REFUSAL::kNone:
      return u"none";
    case ZIP_REFUSAL::kShortHeader:
      return u"archive shorter than a local header";
    case ZIP_REFUSAL::kBadSignature:
      return u"no local header signature";
    case ZIP_REFUSAL::kEncrypted:
      return u"member is encrypted";
    case ZIP_REFUSAL::kNotDeflated:
      return u"member is not deflated";
    case ZIP_REFUSAL::kBadName:
      return u"member name empty, too long or not printable";
    case ZIP_REFUSAL::kZeroSize:
      return u"member size is zero";
    case ZIP_REFUSAL::kTooLarge:
      return u"member larger than an image may be";
    case ZIP_REFUSAL::kDataOutsideArchive:
      return u"member data outside the archive";
    case ZIP_REFUSAL::kDecodeFailed:
      return u"inflate failed";
    case ZIP_REFUSAL::kSizeMismatch:
      return u"inflated size differs from the stated size";
    case ZIP_REFUSAL::kCrcMismatch:
      return u"CRC-32 differs";
  }
  return u"?";
}

ZIP_MEMBER_VIEW ParseZipFirstMember(ByteSpan archive) {
  ZIP_MEMBER_VIEW member;
  ByteReader reader(archive);
  const uint32_t signature = reader.Le32();
  reader.Skip(2);  // Version needed.
  const uint16_t flags = reader.Le16();
  const uint16_t method = reader.Le16();
  reader.Skip(4);  // Time and date.
  member.crc32 = reader.Le32();
  const uint32_t compressed_size = reader.Le32();
  member.uncompressed_size = reader.Le32();
  const uint16_t name_length = reader.Le16();
  const uint16_t extra_length = reader.Le16();
  if (reader.Failed()) {
    member.refusal = ZIP_REFUSAL::kShortHeader;
  } else if (signature != kZipLocalHeaderSignature) {
    member.refusal = ZIP_REFUSAL::kBadSignature;
  } else if ((flags & kFlagEncrypted) != 0) {
    member.refusal = ZIP_REFUSAL::kEncrypted;
  } else if (method != kZipMethodDeflate) {
    member.refusal = ZIP_REFUSAL::kNotDeflated;
  } else if (name_length == 0 || name_length > kZipNameLimit) {
    member.refusal = ZIP_REFUSAL::kBadName;
  } else if (compressed_size == 0 || member.uncompressed_size == 0) {
    member.refusal = ZIP_REFUSAL::kZeroSize;
  } else if (member.uncompressed_size > kZipImageLimit) {
    member.refusal = ZIP_REFUSAL::kTooLarge;
  }
  if (member.refusal != ZIP_REFUSAL::kNone) return member;

  member.name = reader.Bytes(name_length);
  reader.Skip(extra_length);
  member.compressed = reader.Bytes(compressed_size);
  if (reader.Failed()) {
    member.refusal = ZIP_REFUSAL::kDataOutsideArchive;
    return member;
  }
  for (const uint8_t byte : member.name) {
    if (!IsPlainNameByte(byte)) member.refusal = ZIP_REFUSAL::kBadName;
  }
  return member;
}

int puff(uint8_t* dest, unsigned long* destlen, const uint8_t* source, unsigned long* sourcelen) {
  z_stream stream{};
  if (inflateInit2(&stream, kRawDeflateWindowBits) != Z_OK) return kPuffBadStream;
  stream.next_in = const_cast<Bytef*>(source);
  stream.avail_in = static_cast<uInt>(*sourcelen);
  stream.next_out = dest;
  stream.avail_out = static_cast<uInt>(*destlen);
  const int result = inflate(&stream, Z_FINISH);
  *destlen = stream.total_out;
  *sourcelen = stream.total_in;
  // Without the end of the stream, a full buffer means the data wanted more room than given.
  const bool output_full = stream.avail_out == 0;
  inflateEnd(&stream);
  if (result == Z_STREAM_END) return kPuffComplete;
  return output_full ? kPuffOutputFull : kPuffBadStream;
}

ZIP_REFUSAL InflateZipMember(const ZIP_MEMBER_VIEW& member, MutableByteSpan image,
                             uint32_t* computed_crc) {
  if (member.refusal != ZIP_REFUSAL::kNone) return member.refusal;
  if (image.size() != member.uncompressed_size) return ZIP_REFUSAL::kSizeMismatch;
  unsigned long produced = image.size();
  unsigned long consumed = member.compressed.size();
  const int result = puff(image.data(), &produced, member.compressed.data(), &consumed);
  if (result == kPuffOutputFull) return ZIP_REFUSAL::kSizeMismatch;
  if (result != kPuffComplete) return ZIP_REFUSAL::kDecodeFailed;
  if (produced != image.size()) return ZIP_REFUSAL::kSizeMismatch;
  const uint32_t crc = static_cast<uint32_t>(
      crc32(crc32(0L, Z_NULL, 0), image.data(), static_cast<uInt>(image.size())));
  if (computed_crc != nullptr) *computed_crc = crc;
  return crc == member.crc32 ? ZIP_REFUSAL::kNone : ZIP_REFUSAL::kCrcMismatch;
}
