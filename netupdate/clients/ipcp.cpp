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

CIpcp::CIpcp(IPppSender& sender, CPppIdentifiers& identifiers)
    : CPppAutomaton(kPppIpcp, u"IPCP", sender, identifiers) {}

void CIpcp::WriteRequestOptions(CPppPacketWriter& packet) {
  packet.AppendOption(kIpcpAddress, local_);
  if (ask_primary_dns_) packet.AppendOption(kIpcpPrimaryDns, primary_dns_);
  if (ask_secondary_dns_) packet.AppendOption(kIpcpSecondaryDns, secondary_dns_);
}

PPP_OPTION_VERDICT CIpcp::CheckRequestOption(const PPP_OPTION& option, CPppPacketWriter&) {
  IPV4_BYTES address{};
  if (!ReadAddress(option, address)) return PPP_OPTION_VERDICT::kReject;
  switch (option.type) {
    case kIpcpAddress:
      // The peer's own address; a peer that asks us to name it gets no name, only an Ack.
      TraceAddress(u"NCP_IP_ADDRESS", address);
      if (IsZero(address))
        CountDiscard();
      else
        peer_ = address;
      return PPP_OPTION_VERDICT::kAccept;
    case kIpcpPrimaryDns:
    case kIpcpSecondaryDns:
      TraceAddress(option.type == kIpcpPrimaryDns ? u"NCP_PRIMARY_DNS_ADDRESS"
                                                  : u"NCP_SECONDARY_DNS_ADDRESS",
                   address);
      if (IsZero(address)) return PPP_OPTION_VERDICT::kReject;
      (option.type == kIpcpPrimaryDns ? primary_dns_ : secondary_dns_) = address;
      return PPP_OPTION_VERDICT::kAccept;
    default:
      return PPP_OPTION_VERDICT::kReject;
  }
}

void CIpcp::TakeNakOption(const PPP_OPTION& option) {
  IPV4_BYTES address{};
  if (!ReadAddress(option, address)) return;
  switch (option.type) {
    case kIpcpAddress:
      local_ = address;
      TraceAddress(u"assigned", address);
      break;
    case kIpcpPrimaryDns:
      primary_dns_ = address;
      break;
    case kIpcpSecondaryDns:
      secondary_dns_ = address;
      break;
    default:
      // A Nak names what it would take; what we did not ask for we leave.
      break;
  }
}

bool CIpcp::TakeRejectOption(const PPP_OPTION& option) {
  switch (option.type) {
    case kIpcpAddress:
      NetDebugPrint(kNetDebugError, u"IPCP: the peer refuses to give an address\n");
      return false;
    case kIpcpPrimaryDns:
      ask_primary_dns_ = false;
      primary_dns_ = {};
      return true;
    case kIpcpSecondaryDns:
      ask_secondary_dns_ = false;
      secondary_dns_ = {};
      return true;
    default:
      return true;
  }
}
