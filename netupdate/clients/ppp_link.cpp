#include "netupdate/clients/ppp_link.h"

#include "netupdate/clients/net_debug.h"

namespace {

// A protocol field whose first byte is odd has been compressed to that byte.
constexpr uint8_t kCompressedProtocolBit = 0x01;

}  // namespace

PPP_SESSION::PPP_SESSION(IPppSender& sender, const PPP_LINK_SETTINGS& settings)
    : sender_(sender),
      lcp_(sender, identifiers_, settings.mru, settings.mru_option, settings.seed),
      auth_(sender, identifiers_, settings.name, settings.password),
      ipcp_(sender, identifiers_) {}

void PPP_SESSION::Open(uint64_t now_ms) {
  phase_ = PPP_PHASE::kLcp;
  PppOutput(now_ms);
}

void PPP_SESSION::PppInput(ByteSpan payload, uint64_t now_ms) {
  if (phase_ == PPP_PHASE::kDead || payload.empty()) return;
  ByteReader reader(payload);
  uint16_t protocol = reader.Le8();
  if ((protocol & kCompressedProtocolBit) == 0) protocol = (protocol << 8) | reader.Le8();
  const ByteSpan rest = reader.Rest();
  if (reader.Failed() || protocol == kPppIpv4) return;

  const std::optional<LCP_PACKET> packet = ParsePppPacket(rest);
  if (!packet) {
    NetDebugPrint(kNetDebugError, u"PPP: packet of protocol %x too short for its length\n",
                  protocol);
    return;
  }
  switch (protocol) {
    case kPppLcp:
      lcp_.PPP_LCP_Interpret(*packet, now_ms);
      break;
    case kPppPap:
    case kPppChap:
      // Not only while authenticating: a peer may challenge again at any time the link is open.
      if (phase_ != PPP_PHASE::kLcp && lcp_.IsOpened()) auth_.Input(protocol, *packet, now_ms);
      break;
    case kPppIpcp:
      if (phase_ == PPP_PHASE::kIpcp) ipcp_.NcpIpInterpret(*packet, now_ms);
      break;
    default:
      LcpSendProtocolReject(protocol, rest);
      break;
  }
  Advance(now_ms);
}

void PPP_SESSION::LcpSendProtocolReject(uint16_t protocol, ByteSpan packet) {
  // Only an open link rejects protocols; before that the peer should send none.
  if (!lcp_.IsOpened()) return;
  NetDebugPrint(kNetDebugInfo, u"PPP: Protocol-Reject of protocol %x\n", protocol);
  const uint8_t identifier = packet.size() > 1 ? packet[1] : 0;
  CPppPacketWriter reject(kProtocolReject, identifier, lcp_.PeerMru());
  reject.AppendBe16(protocol);
  reject.AppendCut(packet);
  sender_.SendPpp(kPppLcp, reject.Bytes());
}

void PPP_SESSION::Tick(uint64_t now_ms) {
  if (phase_ == PPP_PHASE::kDead) return;
  lcp_.Tick(now_ms);
  if (Authenticating()) auth_.Tick(now_ms);
  if (phase_ == PPP_PHASE::kIpcp) ipcp_.Tick(now_ms);
  Advance(now_ms);
}

void PPP_SESSION::Close() { auth_.Close(); }

void PPP_SESSION::Advance(uint64_t now_ms) {
  if (lcp_.HasFailed()) auth_.Close();
  if (!lcp_.IsOpened()) {
    // LCP renegotiates: what was built on it starts again once it is open.
    if (phase_ == PPP_PHASE::kIpcp) ipcp_.Reset();
    if (phase_ != PPP_PHASE::kDead) phase_ = PPP_PHASE::kLcp;
    return;
  }
  if (phase_ == PPP_PHASE::kLcp) {
    phase_ = lcp_.PeerAuthentication() == PPP_AUTH::kChap ? PPP_PHASE::kChap : PPP_PHASE::kPap;
    PppOutput(now_ms);
  }
  if (Authenticating() && auth_.Result() == PPP_AUTH_RESULT::kSucceeded) {
    phase_ = PPP_PHASE::kIpcp;
    PppOutput(now_ms);
  }
}

void PPP_SESSION::PppOutput(uint64_t now_ms) {
  switch (phase_) {
    case PPP_PHASE::kLcp:
      NetDebugPrint(kNetDebugInfo, u"!!PPP LCP Configure Request!!\n");
      lcp_.Open(now_ms);
      break;
    case PPP_PHASE::kPap:
    case PPP_PHASE::kChap:
      // The peer named no authentication, PAP or CHAP: none succeeds at once.
      auth_.Start(lcp_.PeerAuthentication(), now_ms);
      break;
    case PPP_PHASE::kIpcp:
      NetDebugPrint(kNetDebugInfo, u"!!PPP IPCP Configure Request!!\n");
      ipcp_.Open(now_ms);
      break;
    case PPP_PHASE::kDead:
      break;
  }
}

PPP_LINK_RESULT PPP_SESSION::Result() const {
  if (lcp_.HasFailed()) return PPP_LINK_RESULT::kLcpFailed;
  if (auth_.Result() == PPP_AUTH_RESULT::kFailed) {
    return auth_.Method() == PPP_AUTH::kChap ? PPP_LINK_RESULT::kChapFailed
                                             : PPP_LINK_RESULT::kPapFailed;
  }
  if (lcp_.IpcpRefused() || ipcp_.HasFailed()) return PPP_LINK_RESULT::kIpcpFailed;
  if (phase_ == PPP_PHASE::kIpcp && ipcp_.IsOpened()) return PPP_LINK_RESULT::kOpened;
  return PPP_LINK_RESULT::kPending;
}
