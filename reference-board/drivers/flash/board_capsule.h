// The reference board's update capsules: after the common firmware capsule header, a block with
// the image's model, version and date and an RSA-2048 signature (PKCS #1 v1.5 over SHA-256) of
// every byte of the capsule but the signature's own. Both the board's resident flash service and
// the flash driver inside a capsule judge a capsule with this check.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "uefi/platform_flash.h"

inline constexpr size_t kCapsuleKeyBytes = 256;

#pragma pack(push, 1)
struct BOARD_CAPSULE_BLOCK {
  char model[16];
  char version_major[4];
  char version_minor[4];
  char date[12];
  uint32_t signature_size;
  uint32_t reserved;
  uint8_t signature[kCapsuleKeyBytes];
};
#pragma pack(pop)
static_assert(sizeof(BOARD_CAPSULE_BLOCK) == 300);
static_assert(offsetof(BOARD_CAPSULE_BLOCK, signature_size) == 36);
static_assert(offsetof(BOARD_CAPSULE_BLOCK, signature) == 44);

inline constexpr size_t kBoardBlockOffset = sizeof(FIRMWARE_CAPSULE_HEADER);
inline constexpr size_t kSignatureOffset =
    kBoardBlockOffset + offsetof(BOARD_CAPSULE_BLOCK, signature);

// The build's public key (the development key unless the board maker gives another).
extern const uint8_t kCapsuleKeyModulus[kCapsuleKeyBytes];
extern const uint8_t kCapsuleKeyExponent[];
extern const size_t kCapsuleKeyExponentSize;

enum class CAPSULE_VERDICT {
  kAccepted,
  kNotACapsule,   // no header, or a size the header cannot have
  kOtherBoard,    // made for another model
  kBadSignature,  // changed, or signed with another key
};

// The capsule that begins at `image`, as long as its header says. The caller has checked that
// the buffer holds that much: the flash service is never given a length.
std::span<const uint8_t> StatedCapsule(const void* image);
// Judges a whole capsule for the board `model`.
CAPSULE_VERDICT CheckBoardCapsule(std::span<const uint8_t> capsule, const char* model);
// The capsule's own block; only for a capsule the check accepted.
const BOARD_CAPSULE_BLOCK& CapsuleBlock(std::span<const uint8_t> capsule);
