#include "netupdate/clients/lcp.h"

#include <algorithm>

#include "netupdate/clients/net_debug.h"

namespace {

constexpr uint16_t kMinimumMru = 128;
constexpr size_t kMagicBytes = 4;

uint32_t ReadBe32(ByteSpan bytes) {
  ByteReader reader(bytes);
  return reader.Be32();
}

}  // namespace

LCP_SERVICE::LCP_SERVICE(IPppSender& sender, CPppIdentifiers& identifiers, uint16_t mru,
                         bool mru_option, PPP_SEED seed)
    : CPppAutomaton(kPppLcp, u"LCP", sender, identifiers),
      seed_(seed),
      mru_(mru == 0 ? kPppoeMru : std::min(mru, kPppoeMru)),
      mru_option_(mru_option),
      magic_(seed()) {}

void LCP_SERVICE::PPP_LCP_Interpret(const LCP_PACKET& packet, uint64_t now_ms) {
  if (packet.code != kProtocolReject) {
    Input(packet, now_ms);
    return;
  }
  ByteReader rejected(packet.data);
  if (rejected.Be16() == kPppIpcp && !rejected.Failed()) ipcp_refused_ = true;
}

void LCP_SERVICE::WriteRequestOptions(CPppPacketWriter& packet) {
  if (mru_option_) {
    packet.AppendByte(kLcpMru);
    packet.AppendByte(4);
    packet.AppendBe16(mru_);
  }
  if (magic_option_ && magic_ != 0) {
    // The number goes out in host order, as the board's firmware always has sent it.
    const uint32_t fresh = seed_();
    const uint8_t raw[kMagicBytes] = {static_cast<uint8_t>(fresh), static_cast<uint8_t>(fresh >> 8),
                                      static_cast<uint8_t>(fresh >> 16),
                                      static_cast<uint8_t>(fresh >> 24)};
    packet.AppendOption(kLcpMagicNumber, raw);
  }
}

void LCP_SERVICE::BeginRequestCheck() { checked_auth_ = PPP_AUTH::kNone; }

void LCP_SERVICE::CommitAckedRequest() { peer_auth_ = checked_auth_; }

PPP_OPTION_VERDICT LCP_SERVICE::CheckRequestOption(const PPP_OPTION& option,
                                                   CPppPacketWriter& nak) {
  switch (option.type) {
    case kLcpMru: {
      if (option.value.size() != 2) return PPP_OPTION_VERDICT::kReject;
      const uint16_t mru = static_cast<uint16_t>(option.value[0] << 8 | option.value[1]);
      SetPeerMru(std::clamp(mru, kMinimumMru, kPppoeMru));
      return PPP_OPTION_VERDICT::kAccept;
    }
    case kLcpAccm:
    case kLcpProtocolCompression:
    case kLcpAddressCompression:
    case kLcpFcsAlternatives:
      return PPP_OPTION_VERDICT::kAccept;
    case kLcpAuthentication:
      return CheckAuthentication(option, nak);
    case kLcpMagicNumber: {
      if (option.value.size() != kMagicBytes) return PPP_OPTION_VERDICT::kReject;
      if (ReadBe32(option.value) != magic_) return PPP_OPTION_VERDICT::kAccept;
      // The peer's number is ours: perhaps a looped line. Propose another.
      NetDebugPrint(kNetDebugInfo, u"LCP: the peer's magic number is ours\n");
      nak.AppendByte(kLcpMagicNumber);
      nak.AppendByte(6);
      nak.AppendBe32(seed_());
      return PPP_OPTION_VERDICT::kNak;
    }
    default:
      return PPP_OPTION_VERDICT::kReject;
  }
}

PPP_OPTION_VERDICT LCP_SERVICE::CheckAuthentication(const PPP_OPTION& option,
                                                    CPppPacketWriter& nak) {
  ByteReader reader(option.value);
  const uint16_t protocol = reader.Be16();
  if (!reader.Failed() && protocol == kPppPap && reader.AtEnd()) {
    NetDebugPrint(kNetDebugInfo, u"PPP_PAP_PROTOCOL\n");
    checked_auth_ = PPP_AUTH::kPap;
    return PPP_OPTION_VERDICT::kAccept;
  }
  if (!reader.Failed() && protocol == kPppChap) {
    const uint8_t algorithm = reader.Le8();
    if (!reader.Failed() && reader.AtEnd() && algorithm == kChapMd5) {
      NetDebugPrint(kNetDebugInfo, u"PPP_CHAP_PROTOCOL\n");
      checked_auth_ = PPP_AUTH::kChap;
      return PPP_OPTION_VERDICT::kAccept;
    }
    // CHAP with another digest: we only do MD5.
    nak.AppendByte(kLcpAuthentication);
    nak.AppendByte(5);
    nak.AppendBe16(kPppChap);
    nak.AppendByte(kChapMd5);
    return PPP_OPTION_VERDICT::kNak;
  }
  nak.AppendByte(kLcpAuthentication);
  nak.AppendByte(4);
  nak.AppendBe16(kPppPap);
  return PPP_OPTION_VERDICT::kNak;
}

void LCP_SERVICE::TakeNakOption(const PPP_OPTION& option) {
  if (option.type == kLcpMru && option.value.size() == 2) {
    const uint16_t mru = static_cast<uint16_t>(option.value[0] << 8 | option.value[1]);
    mru_ = std::clamp(mru, kMinimumMru, kPppoeMru);
    NetDebugPrint(kNetDebugInfo, u"LCP: the peer names an MRU of %d\n", mru);
  }
  // A Nak of the magic number needs nothing more: every request carries a fresh one.
}

bool LCP_SERVICE::TakeRejectOption(const PPP_OPTION& option) {
  if (option.type == kLcpMru) mru_option_ = false;
  if (option.type == kLcpMagicNumber) magic_option_ = false;
  return true;
}

bool LCP_SERVICE::HandleOtherCode(const LCP_PACKET& packet) {
  switch (packet.code) {
    case kEchoRequest:
      LcpSendEchoReply(packet);
      return true;
    case kEchoReply:
      return IsOpened();
    case kDiscardRequest:
      CountDiscard();
      return true;
    default:
      return false;
  }
}

void LCP_SERVICE::LcpSendEchoReply(const LCP_PACKET& packet) {
  if (packet.data.size() < kMagicBytes) {
    NetDebugPrint(kNetDebugError, u"LCP: Echo-Request without a magic number dropped\n");
    return;
  }
  NetDebugPrint(kNetDebugInfo, u"LCP Send Echo Reply\n");
  CPppPacketWriter reply(kEchoReply, packet.identifier, PeerMru());
  const uint8_t raw[kMagicBytes] = {static_cast<uint8_t>(magic_), static_cast<uint8_t>(magic_ >> 8),
                                    static_cast<uint8_t>(magic_ >> 16),
                                    static_cast<uint8_t>(magic_ >> 24)};
  reply.Append(raw);
  reply.AppendCut(packet.data.subspan(kMagicBytes));
  Send(reply.Bytes());
}
