// The PPP link of a PPPoE session: LCP, then the authentication the peer asked for, then IPCP,
// each started when the one before it is done. It takes the session's PPP payloads and the time
// and gives PPP payloads to its sender; it touches no device, so it can be run on recorded
// frames. Protocols it does not speak get a Protocol-Reject; IPv4 is left to the layer above.
#pragma once

#include "netupdate/clients/ipcp.h"
#include "netupdate/clients/lcp.h"
#include "netupdate/clients/ppp_auth.h"

enum class PPP_LINK_RESULT : uint8_t {
  kPending,
  kOpened,
  kLcpFailed,
  kPapFailed,
  kChapFailed,
  kIpcpFailed,
};

// The protocol being negotiated; kDead before LCP's first request.
enum class PPP_PHASE : uint16_t { kDead = 0, kLcp = 1, kPap = 2, kChap = 3, kIpcp = 4 };

struct PPP_LINK_SETTINGS {
  uint16_t mru;     // 0 for 1492
  bool mru_option;  // ask for the MRU
  PPP_SEED seed;    // magic numbers
  ByteSpan name;    // the account, ASCII
  ByteSpan password;
};

class PPP_SESSION {
 public:
  PPP_SESSION(IPppSender& sender, const PPP_LINK_SETTINGS& settings);

  // Sends LCP's first request.
  void Open(uint64_t now_ms);
  // One PPP payload of a session frame: the protocol number, then the packet.
  void PppInput(ByteSpan payload, uint64_t now_ms);
  void Tick(uint64_t now_ms);
  // The session under the link ended: the account is wiped.
  void Close();

  PPP_LINK_RESULT Result() const;
  PPP_PHASE Phase() const { return phase_; }
  const LCP_SERVICE& Lcp() const { return lcp_; }
  const IPCP_SERVICE& Ipcp() const { return ipcp_; }
  const CPppAuth& Auth() const { return auth_; }

 private:
  // Moves to the next phase when the protocol before it is done, and back to LCP when LCP closes.
  void Advance(uint64_t now_ms);
  // Starts the protocol of the phase just entered: its first request goes out.
  void PppOutput(uint64_t now_ms);
  bool Authenticating() const { return phase_ == PPP_PHASE::kPap || phase_ == PPP_PHASE::kChap; }
  void LcpSendProtocolReject(uint16_t protocol, ByteSpan packet);

  IPppSender& sender_;
  CPppIdentifiers identifiers_;
  LCP_SERVICE lcp_;
  CPppAuth auth_;
  IPCP_SERVICE ipcp_;
  PPP_PHASE phase_ = PPP_PHASE::kDead;
};
