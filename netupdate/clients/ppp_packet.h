// The control packets that LCP, IPCP and the authentication protocols share: a code, an
// identifier and a big-endian length that counts the four header bytes, then data, which for
// the configure codes is a list of type-length-value options. Parsing checks every length
// against the bytes received; building writes into a fixed buffer of the link's largest packet.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/byte_reader.h"

// PPP protocol numbers.
inline constexpr uint16_t kPppIpv4 = 0x0021;
inline constexpr uint16_t kPppIpcp = 0x8021;
inline constexpr uint16_t kPppLcp = 0xC021;
inline constexpr uint16_t kPppPap = 0xC023;
inline constexpr uint16_t kPppChap = 0xC223;

// Codes of LCP and IPCP.
enum PPP_CODE : uint8_t {
  kConfigureRequest = 1,
  kConfigureAck = 2,
  kConfigureNak = 3,
  kConfigureReject = 4,
  kTerminateRequest = 5,
  kTerminateAck = 6,
  kCodeReject = 7,
  kProtocolReject = 8,
  kEchoRequest = 9,
  kEchoReply = 10,
  kDiscardRequest = 11,
};

inline constexpr size_t kPppHeaderBytes = 4;
inline constexpr size_t kPppOptionHeaderBytes = 2;
// The largest PPP payload a PPPoE session carries, and so the largest packet built here.
inline constexpr uint16_t kPppoeMru = 1492;

struct LCP_PACKET {
  uint8_t code;
  uint8_t identifier;
  ByteSpan data;   // after the header, as far as the length field says
  ByteSpan whole;  // header and data
};

// The packet at the start of `bytes`; bytes past its length (Ethernet padding) are ignored. A
// length below the header or past the bytes received gives nothing.
std::optional<LCP_PACKET> ParsePppPacket(ByteSpan bytes);

struct PPP_OPTION {
  uint8_t type;
  ByteSpan value;  // without the type and length bytes
  ByteSpan whole;  // with them
};

// Walks a configure packet's options in order, calling `visit` for each. An option length below
// 2 or past the data ends the walk with false; the options before it have been visited.
template <typename Visit>
bool ForEachPppOption(ByteSpan data, Visit visit) {
  ByteReader reader(data);
  while (!reader.AtEnd()) {
    const size_t start = reader.Position();
    const uint8_t type = reader.Le8();
    const uint8_t length = reader.Le8();
    if (reader.Failed() || length < kPppOptionHeaderBytes) return false;
    const ByteSpan value = reader.Bytes(length - kPppOptionHeaderBytes);
    if (reader.Failed()) return false;
    visit(PPP_OPTION{type, value, data.subspan(start, length)});
  }
  return true;
}

// True when every option of `data` is well formed.
bool PppOptionsWellFormed(ByteSpan data);

// A control packet being built: header first, then appended bytes; the length field is written
// by `Bytes()`. Appending past the capacity is refused and marks the packet as overflowed.
class CPppPacketWriter {
 public:
  CPppPacketWriter(uint8_t code, uint8_t identifier, size_t capacity = kPppoeMru);

  void Append(ByteSpan bytes);
  void AppendByte(uint8_t value);
  void AppendBe16(uint16_t value);
  void AppendBe32(uint32_t value);
  // Appends as much of `bytes` as fits and never overflows: for rejects cut to the MRU.
  void AppendCut(ByteSpan bytes);
  // One option: type, length, value.
  void AppendOption(uint8_t type, ByteSpan value);

  bool Overflowed() const { return overflowed_; }
  size_t Size() const { return size_; }
  ByteSpan Bytes();
  // Clears the packet's bytes: for packets that carried a password.
  void Wipe();

 private:
  std::array<uint8_t, kPppoeMru> bytes_{};
  size_t capacity_;
  size_t size_ = kPppHeaderBytes;
  bool overflowed_ = false;
};
