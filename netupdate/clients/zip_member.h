// The first member of a downloaded zip archive: its local header is checked against the bytes
// that arrived, and its raw DEFLATE data is inflated into a buffer of exactly the stated size and
// compared with the stated CRC-32. Nothing here allocates or does I/O.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/byte_reader.h"
#include "uefi/base.h"

inline constexpr uint32_t kZipLocalHeaderSignature = 0x04034B50;  // "PK\3\4"
inline constexpr size_t kZipLocalHeaderSize = 30;
inline constexpr uint16_t kZipMethodDeflate = 8;
// The longest member name taken, in characters: the file-name buffers hold it and a terminator.
inline constexpr size_t kZipNameLimit = 127;
// The largest image an archive may unpack to.
inline constexpr uint32_t kZipImageLimit = 64u << 20;

#pragma pack(push, 1)
struct ZIP_LOCAL_HEADER {
  uint32_t signature;
  uint16_t version_needed;
  uint16_t flags;
  uint16_t method;
  uint16_t time;
  uint16_t date;
  uint32_t crc32;
  uint32_t compressed_size;
  uint32_t uncompressed_size;
  uint16_t name_length;
  uint16_t extra_length;
};
#pragma pack(pop)
static_assert(sizeof(ZIP_LOCAL_HEADER) == kZipLocalHeaderSize);
static_assert(offsetof(ZIP_LOCAL_HEADER, crc32) == 14);
static_assert(offsetof(ZIP_LOCAL_HEADER, name_length) == 26);

enum class ZIP_REFUSAL : uint8_t {
  kNone,
  kShortHeader,
  kBadSignature,
  kEncrypted,
  kNotDeflated,
  kBadName,
  kZeroSize,
  kTooLarge,
  kDataOutsideArchive,
  kDecodeFailed,
  kSizeMismatch,
  kCrcMismatch,
};

const CHAR16* ZipRefusalText(ZIP_REFUSAL refusal);

// The first member; its spans point into the archive.
struct ZIP_MEMBER_VIEW {
  ZIP_REFUSAL refusal = ZIP_REFUSAL::kNone;
  uint32_t crc32 = 0;
  uint32_t uncompressed_size = 0;
  ByteSpan name;
  ByteSpan compressed;
};

// Every length is checked against the archive: name, extra field and data must lie inside it,
// the name must be 1 to kZipNameLimit characters, both sizes non-zero and the image within
// kZipImageLimit; the member must be deflated and not encrypted.
ZIP_MEMBER_VIEW ParseZipFirstMember(ByteSpan archive);

// What puff returns: the stream ended inside both buffers; the output filled before the end; the
// data are not a valid raw DEFLATE stream.
inline constexpr int kPuffComplete = 0;
inline constexpr int kPuffOutputFull = 1;
inline constexpr int kPuffBadStream = -1;

// Raw DEFLATE (RFC 1951) of `source` into `dest`, by zlib's inflate. On return `destlen` holds the
// bytes written and `sourcelen` the bytes read.
int puff(uint8_t* dest, unsigned long* destlen, const uint8_t* source, unsigned long* sourcelen);

// Inflates the member into `image` (exactly its uncompressed size) and checks its CRC-32.
// kNone only when the decoder ends the stream exactly at the stated size with a matching CRC.
ZIP_REFUSAL InflateZipMember(const ZIP_MEMBER_VIEW& member, MutableByteSpan image,
                             uint32_t* computed_crc);
