#include "reference-board/drivers/pppoe_framing/session_framing.h"

#include <cstring>

namespace {

constexpr uint8_t kPppoeVersionType = 0x11;
constexpr uint8_t kPppoeSessionCode = 0;
constexpr uint16_t kPppIpv4 = 0x0021;
constexpr size_t kMacBytes = 6;
constexpr size_t kPppProtocolBytes = 2;

constexpr uint16_t kArpEthernet = 1;
constexpr uint8_t kArpIpv4Bytes = 4;
constexpr uint16_t kArpRequest = 1;
constexpr uint16_t kArpReply = 2;

#pragma pack(push, 1)
struct ARP_PACKET {
  uint8_t hardware_type[2];
  uint8_t protocol_type[2];
  uint8_t hardware_length;
  uint8_t protocol_length;
  uint8_t operation[2];
  uint8_t sender_hardware[6];
  uint8_t sender_protocol[4];
  uint8_t target_hardware[6];
  uint8_t target_protocol[4];
};
#pragma pack(pop)
static_assert(offsetof(ARP_PACKET, sender_hardware) == 8);
static_assert(offsetof(ARP_PACKET, target_protocol) == 24);
static_assert(sizeof(ARP_PACKET) == 28);

void Be16(ByteWriter& writer, uint16_t value) {
  writer.Le8(static_cast<uint8_t>(value >> 8));
  writer.Le8(static_cast<uint8_t>(value));
}

void EthernetHeader(ByteWriter& writer, const uint8_t* destination, const uint8_t* source,
                    uint16_t ether_type) {
  writer.Bytes(ByteSpan(destination, kMacBytes));
  writer.Bytes(ByteSpan(source, kMacBytes));
  Be16(writer, ether_type);
}

}  // namespace

std::optional<size_t> FrameIpv4(const VornPppoeData& record, ByteSpan ipv4, MutableByteSpan out) {
  if (ipv4.size() > kSessionMtu) return std::nullopt;
  ByteWriter writer(out);
  EthernetHeader(writer, record.server_address, record.client_address, kEtherTypeSession);
  writer.Le8(kPppoeVersionType);
  writer.Le8(kPppoeSessionCode);
  writer.Bytes(ByteSpan(record.session_id, sizeof(record.session_id)));
  Be16(writer, static_cast<uint16_t>(ipv4.size() + kPppProtocolBytes));
  Be16(writer, kPppIpv4);
  writer.Bytes(ipv4);
  if (writer.Failed()) return std::nullopt;
  return writer.Position();
}

std::optional<ByteSpan> UnframeIpv4(const VornPppoeData& record, ByteSpan frame) {
  ByteReader reader(frame);
  const ByteSpan destination = reader.Bytes(kMacBytes);
  const ByteSpan source = reader.Bytes(kMacBytes);
  const uint16_t ether_type = reader.Be16();
  const uint8_t version_type = reader.Le8();
  const uint8_t code = reader.Le8();
  const ByteSpan session = reader.Bytes(sizeof(record.session_id));
  const uint16_t length = reader.Be16();
  const uint16_t protocol = reader.Be16();
  if (reader.Failed() || ether_type != kEtherTypeSession || version_type != kPppoeVersionType ||
      code != kPppoeSessionCode || protocol != kPppIpv4 || length < kPppProtocolBytes ||
      std::memcmp(session.data(), record.session_id, session.size()) != 0 ||
      std::memcmp(source.data(), record.server_address, kMacBytes) != 0 ||
      std::memcmp(destination.data(), record.client_address, kMacBytes) != 0) {
    return std::nullopt;
  }
  // Bytes past the PPPoE length are the card's padding.
  const ByteSpan ipv4 = reader.Bytes(length - kPppProtocolBytes);
  if (reader.Failed()) return std::nullopt;
  return ipv4;
}

std::optional<size_t> ArpReply(const VornPppoeData& record, ByteSpan arp, MutableByteSpan out) {
  if (arp.size() < sizeof(ARP_PACKET)) return std::nullopt;
  ARP_PACKET request;
  std::memcpy(&request, arp.data(), sizeof(request));
  ByteReader fields(ByteSpan(arp.data(), offsetof(ARP_PACKET, sender_hardware)));
  const uint16_t hardware_type = fields.Be16();
  const uint16_t protocol_type = fields.Be16();
  const uint8_t hardware_length = fields.Le8();
  const uint8_t protocol_length = fields.Le8();
  const uint16_t operation = fields.Be16();
  if (hardware_type != kArpEthernet || protocol_type != kEtherTypeIpv4 ||
      hardware_length != kMacBytes || protocol_length != kArpIpv4Bytes ||
      operation != kArpRequest) {
    return std::nullopt;
  }
  // A probe (no sender address) or an announcement of the sender's own address asks whether
  // anybody else holds it: nobody does inside the session.
  constexpr uint8_t kNoAddress[4] = {};
  if (std::memcmp(request.sender_protocol, kNoAddress, sizeof(kNoAddress)) == 0 ||
      std::memcmp(request.sender_protocol, request.target_protocol, sizeof(kNoAddress)) == 0) {
    return std::nullopt;
  }
  ByteWriter writer(out);
  EthernetHeader(writer, request.sender_hardware, record.server_address, kEtherTypeArp);
  Be16(writer, kArpEthernet);
  Be16(writer, kEtherTypeIpv4);
  writer.Le8(static_cast<uint8_t>(kMacBytes));
  writer.Le8(kArpIpv4Bytes);
  Be16(writer, kArpReply);
  writer.Bytes(ByteSpan(record.server_address, kMacBytes));
  writer.Bytes(ByteSpan(request.target_protocol, sizeof(request.target_protocol)));
  writer.Bytes(ByteSpan(request.sender_hardware, sizeof(request.sender_hardware)));
  writer.Bytes(ByteSpan(request.sender_protocol, sizeof(request.sender_protocol)));
  if (writer.Failed()) return std::nullopt;
  return writer.Position();
}
