#include "netupdate/clients/md5.h"

#include <cstring>

#include "browser/lib/secret_buffer.h"

namespace {

constexpr size_t kBlockBytes = 64;
constexpr size_t kLengthFieldBytes = 8;
constexpr uint8_t kPadFirstByte = 0x80;
constexpr uint32_t kInitialState[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};

// The per-round shift amounts and the sine-derived constants of the standard.
constexpr uint8_t kShifts[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                                 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                                 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                                 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};
constexpr uint32_t kSines[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

constexpr uint32_t RotateLeft(uint32_t value, unsigned count) {
  return (value << count) | (value >> (32 - count));
}

struct MD5_WORK {
  uint32_t state[4];
  uint32_t words[16];
  uint8_t tail[2 * kBlockBytes];
};

void Compress(MD5_WORK& work, const uint8_t* block) {
  for (size_t i = 0; i < 16; ++i) {
    work.words[i] = static_cast<uint32_t>(block[4 * i]) |
                    static_cast<uint32_t>(block[4 * i + 1]) << 8 |
                    static_cast<uint32_t>(block[4 * i + 2]) << 16 |
                    static_cast<uint32_t>(block[4 * i + 3]) << 24;
  }
  uint32_t a = work.state[0], b = work.state[1], c = work.state[2], d = work.state[3];
  for (size_t i = 0; i < 64; ++i) {
    uint32_t mixed;
    size_t word;
    switch (i / 16) {
      case 0:
        mixed = (b & c) | (~b & d);
        word = i;
        break;
      case 1:
        mixed = (d & b) | (~d & c);
        word = (5 * i + 1) % 16;
        break;
      case 2:
        mixed = b ^ c ^ d;
        word = (3 * i + 5) % 16;
        break;
      default:
        mixed = c ^ (b | ~d);
        word = (7 * i) % 16;
        break;
    }
    const uint32_t rotated = RotateLeft(a + mixed + kSines[i] + work.words[word], kShifts[i]);
    a = d;
    d = c;
    c = b;
    b += rotated;
  }
  work.state[0] += a;
  work.state[1] += b;
  work.state[2] += c;
  work.state[3] += d;
}

}  // namespace

MD5_DIGEST Md5Digest(ByteSpan data) {
  MD5_WORK work{};
  std::memcpy(work.state, kInitialState, sizeof(work.state));
  const size_t whole = data.size() / kBlockBytes * kBlockBytes;
  for (size_t at = 0; at < whole; at += kBlockBytes) Compress(work, data.data() + at);

  // The rest, the pad byte, zeros and the bit count fill one or two last blocks.
  const size_t rest = data.size() - whole;
  if (rest != 0) std::memcpy(work.tail, data.data() + whole, rest);
  work.tail[rest] = kPadFirstByte;
  const size_t tail_bytes =
      rest + 1 + kLengthFieldBytes <= kBlockBytes ? kBlockBytes : 2 * kBlockBytes;
  const uint64_t bits = static_cast<uint64_t>(data.size()) * 8;
  for (size_t i = 0; i < kLengthFieldBytes; ++i) {
    work.tail[tail_bytes - kLengthFieldBytes + i] = static_cast<uint8_t>(bits >> (8 * i));
  }
  for (size_t at = 0; at < tail_bytes; at += kBlockBytes) Compress(work, work.tail + at);

  MD5_DIGEST digest;
  for (size_t i = 0; i < kMd5DigestBytes; ++i) {
    digest[i] = static_cast<uint8_t>(work.state[i / 4] >> (8 * (i % 4)));
  }
  WipeMemory(&work, sizeof(work));
  return digest;
}
