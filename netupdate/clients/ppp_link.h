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

struct PPP_LINK_SETTINGS {
  uint16_t mru;     // 0 for 1492
  bool mru_option;  // ask for the MRU
  PPP_SEED seed;    // magic numbers
  ByteSpan name;    // the account, ASCII
  ByteSpan password;
};

class CPppLink {
 public:
  CPppLink(IPppSender& sender, const PPP_LINK_SETTINGS& settings);

  // Sends LCP's first request.
  void Open(uint64_t now_ms);
  // One PPP payload of a session frame: the protocol number, then the packet.
  void Input(ByteSpan payload, uint64_t now_ms);
  void Tick(uint64_t now_ms);

  PPP_LINK_RESULT Result() const;
  const CLcp& Lcp() const { return lcp_; }
  const CIpcp& Ipcp() const { return ipcp_; }
  const CPppAuth& Auth() const { return auth_; }

 private:
  enum class PHASE : uint8_t { kDead, kEstablish, kAuthenticate, kNetwork };

  // Starts the next protocol when the one before it is done, and falls back when LCP closes.
  void Advance(uint64_t now_ms);
  void SendProtocolReject(uint16_t protocol, ByteSpan packet);

  IPppSender& sender_;
  CPppIdentifiers identifiers_;
  CLcp lcp_;
  CPppAuth auth_;
  CIpcp ipcp_;
  PHASE phase_ = PHASE::kDead;
  bool ipcp_refused_ = false;
};
