// MD5 as RFC 1321 defines it, for the CHAP response and nothing else: the digest of one buffer
// at a time. The working state is wiped when the digest is done, since its input holds a secret.
#pragma once

#include <array>
#include <cstdint>

#include "platform/byte_reader.h"

inline constexpr size_t kMd5DigestBytes = 16;
using MD5_DIGEST = std::array<uint8_t, kMd5DigestBytes>;

MD5_DIGEST Md5Digest(ByteSpan data);
