// PPPoE frames (RFC 2516): the Ethernet header, the PPPoE header and, for discovery, a list of
// tags. The parser checks the PPPoE length against the frame received; the builder fills a
// buffer of one Ethernet frame.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "platform/byte_reader.h"

inline constexpr uint16_t kEtherTypePppoeDiscovery = 0x8863;
inline constexpr uint16_t kEtherTypePppoeSession = 0x8864;
inline constexpr uint8_t kPppoeVersionType = 0x11;

enum PPPOE_CODE : uint8_t {
  kPppoeSessionData = 0x00,
  kPppoePado = 0x07,
  kPppoePadi = 0x09,
  kPppoePadr = 0x19,
  kPppoePads = 0x65,
  kPppoePadt = 0xA7,
};

enum PPPOE_TAG : uint16_t {
  kTagEndOfList = 0x0000,
  kTagServiceName = 0x0101,
  kTagAcName = 0x0102,
  kTagHostUniq = 0x0103,
  kTagAcCookie = 0x0104,
  kTagServiceNameError = 0x0201,
  kTagAcSystemError = 0x0202,
  kTagGenericError = 0x0203,
};

inline constexpr size_t kMacBytes = 6;
inline constexpr size_t kEthernetHeaderBytes = 14;
inline constexpr size_t kPppoeHeaderBytes = 6;
inline constexpr size_t kPppoeFrameHeaderBytes = kEthernetHeaderBytes + kPppoeHeaderBytes;
// The tags of one discovery frame total at most this; a tag that would pass it is left out.
inline constexpr size_t kPppoeTagsLimit = 1484;
inline constexpr size_t kEthernetFrameLimit = 1514;

using MAC_ADDRESS = std::array<uint8_t, kMacBytes>;
inline constexpr MAC_ADDRESS kBroadcastMac = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

struct PPPOE_FRAME_VIEW {
  MAC_ADDRESS destination;
  MAC_ADDRESS source;
  uint16_t ether_type;
  uint8_t version_type;
  uint8_t code;
  uint16_t session_id;
  ByteSpan payload;  // exactly the PPPoE length
};

// The frame's headers and payload; nothing when the frame is shorter than its headers or than
// its PPPoE length says.
std::optional<PPPOE_FRAME_VIEW> ParsePppoeFrame(ByteSpan frame);

struct PPPOE_TAG_VIEW {
  uint16_t type;
  ByteSpan value;
};

// Walks discovery tags; false for a truncated tag, leftover bytes or an End-Of-List with a
// length. An End-Of-List of length 0 ends the walk.
template <typename Visit>
bool ForEachPppoeTag(ByteSpan tags, Visit visit) {
  ByteReader reader(tags);
  while (!reader.AtEnd()) {
    const uint16_t type = reader.Be16();
    const uint16_t length = reader.Be16();
    const ByteSpan value = reader.Bytes(length);
    if (reader.Failed()) return false;
    if (type == kTagEndOfList) return length == 0;
    visit(PPPOE_TAG_VIEW{type, value});
  }
  return true;
}

// One frame being built: headers at once, then tags or a PPP payload.
class CPppoeFrameWriter {
 public:
  CPppoeFrameWriter(const MAC_ADDRESS& destination, const MAC_ADDRESS& source, uint16_t ether_type,
                    uint8_t code, uint16_t session_id);

  // False, and nothing added, when the tag would pass the tags' limit.
  bool AddTag(uint16_t type, ByteSpan value);
  bool AddPayload(ByteSpan bytes);
  ByteSpan Bytes();
  void Wipe();

 private:
  bool Append(ByteSpan bytes);

  std::array<uint8_t, kEthernetFrameLimit> bytes_{};
  size_t size_ = kPppoeFrameHeaderBytes;
};
