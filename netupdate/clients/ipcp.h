// IP control: we ask for an address and for two name servers starting from 0.0.0.0; the peer
// names them in its Nak, and its own request tells its address. A Reject of the name servers
// drops them from the next request; a Reject of the address ends the link.
#pragma once

#include <array>

#include "netupdate/clients/ppp_automaton.h"

inline constexpr uint8_t NCP_IP_ADDRESS = 3;
inline constexpr uint8_t NCP_PRIMARY_DNS_ADDRESS = 129;
inline constexpr uint8_t NCP_SECONDARY_DNS_ADDRESS = 131;

using IPV4_BYTES = std::array<uint8_t, 4>;

class IPCP_SERVICE : public CPppAutomaton {
 public:
  IPCP_SERVICE(IPppSender& sender, CPppIdentifiers& identifiers);

  // IPCP's input.
  void NcpIpInterpret(const LCP_PACKET& packet, uint64_t now_ms);

  const IPV4_BYTES& LocalAddress() const { return local_; }
  const IPV4_BYTES& PeerAddress() const { return peer_; }
  const IPV4_BYTES& PrimaryDns() const { return primary_dns_; }
  const IPV4_BYTES& SecondaryDns() const { return secondary_dns_; }

 protected:
  void WriteRequestOptions(CPppPacketWriter& packet) override;
  PPP_OPTION_VERDICT CheckRequestOption(const PPP_OPTION& option, CPppPacketWriter& nak) override;
  void TakeNakOption(const PPP_OPTION& option) override;
  bool TakeRejectOption(const PPP_OPTION& option) override;

 private:
  IPV4_BYTES local_{};
  IPV4_BYTES peer_{};
  IPV4_BYTES primary_dns_{};
  IPV4_BYTES secondary_dns_{};
  bool ask_primary_dns_ = true;
  bool ask_secondary_dns_ = true;
};
