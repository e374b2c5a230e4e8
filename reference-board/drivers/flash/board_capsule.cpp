/*
 * Finds the extent of a capsule from its header and decides whether it is meant for this board and
 * signed with the build's key. StatedCapsule turns a bare pointer into a span, empty if the header
 * is implausible, and CheckBoardCapsule rejects an empty span as kNotACapsule. The checks run from
 * size to identity to signature, so that each reads only bytes the earlier ones have bounded.
 */
#include "reference-board/drivers/flash/board_capsule.h"

#include <bearssl_hash.h>
#include <bearssl_rsa.h>

#include <cstring>

#include "platform/byte_reader.h"

namespace {

constexpr size_t kDigestBytes = 32;
constexpr size_t kSignedPrefix = kSignatureOffset;
constexpr size_t kSignatureEnd = kSignatureOffset + kCapsuleKeyBytes;
// A capsule is a few MiB; a header that states more is not one of ours.
constexpr uint32_t kMaxCapsuleBytes = 64u << 20;

}  // namespace

std::span<const uint8_t> StatedCapsule(const void* image) {
  const auto* bytes = static_cast<const uint8_t*>(image);
  FIRMWARE_CAPSULE_HEADER header;
  std::memcpy(&header, bytes, sizeof(header));
  if (header.capsule_guid != kFirmwareCapsuleGuid || header.capsule_image_size < kSignatureEnd ||
      header.capsule_image_size > kMaxCapsuleBytes) {
    return {};
  }
  return {bytes, header.capsule_image_size};
}

CAPSULE_VERDICT CheckBoardCapsule(std::span<const uint8_t> capsule, const char* model) {
  // Must come first: CapsuleBlock does no bounds check of its own.
  if (capsule.size() < kSignatureEnd) return CAPSULE_VERDICT::kNotACapsule;
  ByteReader reader(capsule);
  if (reader.Guid() != kFirmwareCapsuleGuid) return CAPSULE_VERDICT::kNotACapsule;
  const BOARD_CAPSULE_BLOCK& block = CapsuleBlock(capsule);
  if (block.signature_size != kCapsuleKeyBytes) return CAPSULE_VERDICT::kNotACapsule;
  if (strncmp(block.model, model, sizeof(block.model)) != 0 ||
      block.model[sizeof(block.model) - 1] != '\0') {
    return CAPSULE_VERDICT::kOtherBoard;
  }

  br_sha256_context sha;
  br_sha256_init(&sha);
  br_sha256_update(&sha, capsule.data(), kSignedPrefix);
  // Hashing resumes after the signature, which cannot cover itself. The prefix takes in the header
  // and the block's model, version and date, so changing those also breaks the signature.
  br_sha256_update(&sha, capsule.data() + kSignatureEnd, capsule.size() - kSignatureEnd);
  uint8_t digest[kDigestBytes];
  br_sha256_out(&sha, digest);

  const br_rsa_public_key key = {const_cast<uint8_t*>(kCapsuleKeyModulus), kCapsuleKeyBytes,
                                 const_cast<uint8_t*>(kCapsuleKeyExponent),
                                 kCapsuleKeyExponentSize};
  uint8_t signature[kCapsuleKeyBytes];
  std::memcpy(signature, block.signature, sizeof(signature));
  uint8_t signed_digest[kDigestBytes];
  // A result of 1 only means that the padding was well formed and a digest was recovered; the
  // comparison ties that digest to this capsule.
  if (br_rsa_i31_pkcs1_vrfy(signature, sizeof(signature), BR_HASH_OID_SHA256, kDigestBytes, &key,
                            signed_digest) != 1 ||
      std::memcmp(signed_digest, digest, kDigestBytes) != 0) {
    return CAPSULE_VERDICT::kBadSignature;
  }
  return CAPSULE_VERDICT::kAccepted;
}

const BOARD_CAPSULE_BLOCK& CapsuleBlock(std::span<const uint8_t> capsule) {
  // The packed block has an alignment of 1, so it may start at any address.
  return *reinterpret_cast<const BOARD_CAPSULE_BLOCK*>(capsule.data() + kBoardBlockOffset);
}
