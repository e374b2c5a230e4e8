// Link control: our request asks for an MRU of 1492 and carries a magic number; the peer's
// request tells which authentication it wants, which we accept for PAP and for CHAP with MD5
// and answer with a Nak otherwise. Echo-Requests are answered, Discard-Requests counted.
#pragma once

#include "netupdate/clients/ppp_automaton.h"

enum class PPP_AUTH : uint8_t { kNone, kPap, kChap };

// Options of LCP.
inline constexpr uint8_t kLcpMru = 1;
inline constexpr uint8_t kLcpAccm = 2;
inline constexpr uint8_t kLcpAuthentication = 3;
inline constexpr uint8_t kLcpMagicNumber = 5;
inline constexpr uint8_t kLcpProtocolCompression = 7;
inline constexpr uint8_t kLcpAddressCompression = 8;
inline constexpr uint8_t kLcpFcsAlternatives = 9;
inline constexpr uint8_t kChapMd5 = 5;

using PPP_SEED = uint32_t (*)();

class LCP_SERVICE : public CPppAutomaton {
 public:
  LCP_SERVICE(IPppSender& sender, CPppIdentifiers& identifiers, uint16_t mru, bool mru_option,
              PPP_SEED seed);

  // LCP's input. A Protocol-Reject is noted here: only one of IPCP matters to the link.
  void PPP_LCP_Interpret(const LCP_PACKET& packet, uint64_t now_ms);
  bool IpcpRefused() const { return ipcp_refused_; }

  // The authentication the peer's last acknowledged request asked for.
  PPP_AUTH PeerAuthentication() const { return peer_auth_; }
  uint32_t MagicNumber() const { return magic_; }

 protected:
  void WriteRequestOptions(CPppPacketWriter& packet) override;
  void BeginRequestCheck() override;
  void CommitAckedRequest() override;
  PPP_OPTION_VERDICT CheckRequestOption(const PPP_OPTION& option, CPppPacketWriter& nak) override;
  void TakeNakOption(const PPP_OPTION& option) override;
  bool TakeRejectOption(const PPP_OPTION& option) override;
  bool HandleOtherCode(const LCP_PACKET& packet) override;

 private:
  PPP_OPTION_VERDICT CheckAuthentication(const PPP_OPTION& option, CPppPacketWriter& nak);
  void LcpSendEchoReply(const LCP_PACKET& packet);

  PPP_SEED seed_;
  uint16_t mru_;
  bool mru_option_;
  bool magic_option_ = true;
  // Chosen once; it answers Echo-Requests, while each request carries a fresh number.
  uint32_t magic_;
  PPP_AUTH checked_auth_ = PPP_AUTH::kNone;
  PPP_AUTH peer_auth_ = PPP_AUTH::kNone;
  bool ipcp_refused_ = false;
};
