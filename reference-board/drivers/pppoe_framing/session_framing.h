// Moves IPv4 between Ethernet frames, as the IPv4 layer sends and expects them, and the PPPoE
// session frames that the access concentrator carries; answers the IPv4 layer's address
// requests on the concentrator's behalf, since inside the session every address is reached
// through it. Pure functions of bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/byte_reader.h"
#include "uefi/pppoe_session_record.h"

inline constexpr size_t kEthernetHeaderBytes = 14;
inline constexpr size_t kSessionHeaderBytes = 8;  // PPPoE header and PPP protocol number
inline constexpr size_t kSessionMtu = 1492;
inline constexpr size_t kFrameLimit = kEthernetHeaderBytes + kSessionHeaderBytes + kSessionMtu;
inline constexpr uint16_t kEtherTypeIpv4 = 0x0800;
inline constexpr uint16_t kEtherTypeArp = 0x0806;
inline constexpr uint16_t kEtherTypeSession = 0x8864;

// The session frame that carries `ipv4` (an IPv4 packet without its Ethernet header) into
// `out`; its size, or nothing when the packet passes the session's MTU or `out` is too small.
std::optional<size_t> FrameIpv4(const VornPppoeData& record, ByteSpan ipv4, MutableByteSpan out);

// The IPv4 packet inside `frame` when it is a session frame of this session, from the
// concentrator to this card, carrying IPv4; nothing for every other frame.
std::optional<ByteSpan> UnframeIpv4(const VornPppoeData& record, ByteSpan frame);

// The reply to an ARP request (`arp`, after the Ethernet header) that names the concentrator
// as the holder of the asked address, as a whole Ethernet frame in `out`; nothing when `arp`
// is not an Ethernet/IPv4 request, or is a probe or announcement of the sender's own address.
std::optional<size_t> ArpReply(const VornPppoeData& record, ByteSpan arp, MutableByteSpan out);
