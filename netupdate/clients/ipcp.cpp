#include "netupdate/clients/ipcp.h"

#include <algorithm>

#include "netupdate/clients/net_debug.h"

namespace {

constexpr size_t kAddressBytes = 4;

bool IsZero(const IPV4_BYTES& address) { return address == IPV4_BYTES{}; }

bool ReadAddress(const PPP_OPTION& option, IPV4_BYTES& address) {
  if (option.value.size() != kAddressBytes) return false;
  std::copy(option.value.begin(), option.value.end(), address.begin());
  return true;
}

void TraceAddress(const CHAR16* what, const IPV4_BYTES& address) {
  NetDebugPrint(kNetDebugInfo, u"PPPoE %s IP = %d.%d.%d.%d\n", what, address[0], address[1],
                address[2], address[3]);
}

}  // namespace

IPCP_SERVICE::IPCP_SERVICE(IPppSender& sender, CPppIdentifiers& identifiers)
    : CPppAutomaton(kPppIpcp, u"IPCP", sender, identifiers) {}

void IPCP_SERVICE::NcpIpInterpret(const LCP_PACKET& packet, uint64_t now_ms) {
  NetDebugPrint(kNetDebugInfo, u"PPP NCP IP Interpret\n");
  Input(packet, now_ms);
}

void IPCP_SERVICE::WriteRequestOptions(CPppPacketWriter& packet) {
  packet.AppendOption(NCP_IP_ADDRESS, local_);
  if (ask_primary_dns_) packet.AppendOption(NCP_PRIMARY_DNS_ADDRESS, primary_dns_);
  if (ask_secondary_dns_) packet.AppendOption(NCP_SECONDARY_DNS_ADDRESS, secondary_dns_);
}

PPP_OPTION_VERDICT IPCP_SERVICE::CheckRequestOption(const PPP_OPTION& option, CPppPacketWriter&) {
  IPV4_BYTES address{};
  if (!ReadAddress(option, address)) return PPP_OPTION_VERDICT::kReject;
  switch (option.type) {
    case NCP_IP_ADDRESS:
      // The peer's own address; a peer that asks us to name it gets no name, only an Ack.
      TraceAddress(u"NCP_IP_ADDRESS", address);
      if (IsZero(address))
        CountDiscard();
      else
        peer_ = address;
      return PPP_OPTION_VERDICT::kAccept;
    case NCP_PRIMARY_DNS_ADDRESS:
    case NCP_SECONDARY_DNS_ADDRESS:
      TraceAddress(option.type == NCP_PRIMARY_DNS_ADDRESS ? u"NCP_PRIMARY_DNS_ADDRESS"
                                                          : u"NCP_SECONDARY_DNS_ADDRESS",
                   address);
      if (IsZero(address)) return PPP_OPTION_VERDICT::kReject;
      (option.type == NCP_PRIMARY_DNS_ADDRESS ? primary_dns_ : secondary_dns_) = address;
      return PPP_OPTION_VERDICT::kAccept;
    default:
      return PPP_OPTION_VERDICT::kReject;
  }
}

void IPCP_SERVICE::TakeNakOption(const PPP_OPTION& option) {
  IPV4_BYTES address{};
  if (!ReadAddress(option, address)) return;
  switch (option.type) {
    case NCP_IP_ADDRESS:
      local_ = address;
      TraceAddress(u"assigned", address);
      break;
    case NCP_PRIMARY_DNS_ADDRESS:
      primary_dns_ = address;
      break;
    case NCP_SECONDARY_DNS_ADDRESS:
      secondary_dns_ = address;
      break;
    default:
      // A Nak names what it would take; what we did not ask for we leave.
      break;
  }
}

bool IPCP_SERVICE::TakeRejectOption(const PPP_OPTION& option) {
  switch (option.type) {
    case NCP_IP_ADDRESS:
      NetDebugPrint(kNetDebugError, u"IPCP: the peer refuses to give an address\n");
      return false;
    case NCP_PRIMARY_DNS_ADDRESS:
      ask_primary_dns_ = false;
      primary_dns_ = {};
      return true;
    case NCP_SECONDARY_DNS_ADDRESS:
      ask_secondary_dns_ = false;
      secondary_dns_ = {};
      return true;
    default:
      return true;
  }
}
