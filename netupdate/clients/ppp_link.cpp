#include "netupdate/clients/ppp_link.h"

#include "netupdate/clients/net_debug.h"

namespace {

// A protocol field whose first byte is odd has been compressed to that byte.
constexpr uint8_t kCompressedProtocolBit = 0x01;

}  // namespace

CPppLink::CPppLink(IPppSender& sender, const PPP_LINK_SETTINGS& settings)
    : sender_(sender),
      lcp_(sender, identifiers_, settings.mru, settings.mru_option, settings.seed),
      auth_(sender, identifiers_, settings.name, settings.password),
      ipcp_(sender, identifiers_) {}

void CPppLink::Open(uint64_t now_ms) {
  NetDebugPrint(kNetDebugInfo, u"!!PPP LCP Configure Request!!\n");
  phase_ = PHASE::kEstablish;
  lcp_.Open(now_ms);
}

void CPppLink::Input(ByteSpan payload, uint64_t now_ms) {
  if (phase_ == PHASE::kDead || payload.empty()) return;
  ByteReader reader(payload);
  uint16_t protocol = reader.Le8();
  if ((protocol & kCompressedProtocolBit) == 0) protocol = (protocol << 8) | reader.Le8();
  const ByteSpan rest = reader.Rest();
  if (reader.Failed() || protocol == kPppIpv4) return;

  const std::optional<PPP_PACKET_VIEW> packet = ParsePppPacket(rest);
  if (!packet) {
    NetDebugPrint(kNetDebugError, u"PPP: packet of protocol %x too short for its length\n",
                  protocol);
    return;
  }
  switch (protocol) {
    case kPppLcp:
      if (packet->code == kProtocolReject) {
        // The peer cannot speak one of ours; only IPCP matters.
        ByteReader rejected(packet->data);
        if (rejected.Be16() == kPppIpcp && !rejected.Failed()) ipcp_refused_ = true;
      } else {
        lcp_.Input(*packet, now_ms);
      }
      break;
    case kPppPap:
    case kPppChap:
      if (phase_ == PHASE::kAuthenticate && lcp_.IsOpened()) auth_.Input(protocol, *packet, now_ms);
      break;
    case kPppIpcp:
      if (phase_ == PHASE::kNetwork) ipcp_.Input(*packet, now_ms);
      break;
    default:
      SendProtocolReject(protocol, rest);
      break;
  }
  Advance(now_ms);
}

void CPppLink::SendProtocolReject(uint16_t protocol, ByteSpan packet) {
  // Only an open link rejects protocols; before that the peer should send none.
  if (!lcp_.IsOpened()) return;
  NetDebugPrint(kNetDebugInfo, u"PPP: Protocol-Reject of protocol %x\n", protocol);
  const uint8_t identifier = packet.size() > 1 ? packet[1] : 0;
  CPppPacketWriter reject(kProtocolReject, identifier, lcp_.PeerMru());
  reject.AppendBe16(protocol);
  reject.AppendCut(packet);
  sender_.SendPpp(kPppLcp, reject.Bytes());
}

void CPppLink::Tick(uint64_t now_ms) {
  if (phase_ == PHASE::kDead) return;
  lcp_.Tick(now_ms);
  if (phase_ == PHASE::kAuthenticate) auth_.Tick(now_ms);
  if (phase_ == PHASE::kNetwork) ipcp_.Tick(now_ms);
  Advance(now_ms);
}

void CPppLink::Advance(uint64_t now_ms) {
  if (!lcp_.IsOpened()) {
    // LCP renegotiates: what was built on it starts again once it is open.
    if (phase_ == PHASE::kNetwork) ipcp_.Reset();
    if (phase_ != PHASE::kDead) phase_ = PHASE::kEstablish;
    return;
  }
  if (phase_ == PHASE::kEstablish) {
    phase_ = PHASE::kAuthenticate;
    auth_.Start(lcp_.PeerAuthentication(), now_ms);
  }
  if (phase_ == PHASE::kAuthenticate && auth_.Result() == PPP_AUTH_RESULT::kSucceeded) {
    NetDebugPrint(kNetDebugInfo, u"!!PPP IPCP Configure Request!!\n");
    phase_ = PHASE::kNetwork;
    ipcp_.Open(now_ms);
  }
}

PPP_LINK_RESULT CPppLink::Result() const {
  if (lcp_.HasFailed()) return PPP_LINK_RESULT::kLcpFailed;
  if (auth_.Result() == PPP_AUTH_RESULT::kFailed) {
    return auth_.Method() == PPP_AUTH::kChap ? PPP_LINK_RESULT::kChapFailed
                                             : PPP_LINK_RESULT::kPapFailed;
  }
  if (ipcp_refused_ || ipcp_.HasFailed()) return PPP_LINK_RESULT::kIpcpFailed;
  if (phase_ == PHASE::kNetwork && ipcp_.IsOpened()) return PPP_LINK_RESULT::kOpened;
  return PPP_LINK_RESULT::kPending;
}
