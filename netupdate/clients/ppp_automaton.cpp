#include "netupdate/clients/ppp_automaton.h"

#include <algorithm>

#include "netupdate/clients/net_debug.h"

CPppAutomaton::CPppAutomaton(uint16_t protocol, const CHAR16* name, IPppSender& sender,
                             CPppIdentifiers& identifiers)
    : protocol_(protocol), name_(name), sender_(sender), identifiers_(identifiers) {}

void CPppAutomaton::Open(uint64_t now_ms) {
  request_sends_ = 0;
  LcpSendConfigReq(now_ms);
  Become(PPP_STATE::kReqSent);
}

void CPppAutomaton::Reset() {
  request_sends_ = 0;
  Become(PPP_STATE::kInitial);
}

bool CPppAutomaton::HasFailed() const {
  switch (state_) {
    case PPP_STATE::kStarting:
    case PPP_STATE::kClosed:
    case PPP_STATE::kStopped:
    case PPP_STATE::kClosing:
    case PPP_STATE::kStopping:
      return true;
    default:
      return false;
  }
}

void CPppAutomaton::Become(PPP_STATE state) {
  if (state == state_) return;
  NetDebugPrint(kNetDebugInfo, u"%s state %d -> %d\n", name_, static_cast<int>(state_),
                static_cast<int>(state));
  state_ = state;
}

void CPppAutomaton::LcpSendConfigReq(uint64_t now_ms) {
  request_identifier_ = NextIdentifier();
  CPppPacketWriter packet(kConfigureRequest, request_identifier_);
  WriteRequestOptions(packet);
  ++request_sends_;
  restart_at_ms_ = now_ms + kPppRestartMs;
  NetDebugPrint(kNetDebugInfo, u"%s Configure-Request id %d, send %d\n", name_, request_identifier_,
                request_sends_);
  Send(packet.Bytes());
}

void CPppAutomaton::LcpSendTerminateReq() {
  CPppPacketWriter packet(kTerminateRequest, NextIdentifier());
  Send(packet.Bytes());
}

void CPppAutomaton::LCP_Send_Code_Reject(const LCP_PACKET& packet) {
  NetDebugPrint(kNetDebugInfo, u"%s Code-Reject of code %d\n", name_, packet.code);
  CPppPacketWriter reject(kCodeReject, NextIdentifier(), peer_mru_);
  reject.AppendCut(packet.whole);
  Send(reject.Bytes());
}

void CPppAutomaton::Tick(uint64_t now_ms) {
  const bool waiting = state_ == PPP_STATE::kReqSent || state_ == PPP_STATE::kAckRcvd ||
                       state_ == PPP_STATE::kAckSent;
  if (!waiting || now_ms < restart_at_ms_) return;
  if (request_sends_ >= kPppMaxRequestSends) {
    NetDebugPrint(kNetDebugError, u"%s: no answer to %d requests\n", name_, request_sends_);
    Become(PPP_STATE::kStopped);
    return;
  }
  LcpSendConfigReq(now_ms);
  if (state_ == PPP_STATE::kAckRcvd) Become(PPP_STATE::kReqSent);
}

void CPppAutomaton::Input(const LCP_PACKET& packet, uint64_t now_ms) {
  switch (state_) {
    case PPP_STATE::kReqSent:
    case PPP_STATE::kAckRcvd:
    case PPP_STATE::kAckSent:
    case PPP_STATE::kOpened:
      break;
    case PPP_STATE::kStopping:
      // Only a last word of the peer's is answered while the link goes down.
      if (packet.code == kTerminateRequest)
        OnTerminateRequest(packet);
      else
        CountDiscard();
      return;
    default:
      NetDebugPrint(kNetDebugInfo, u"%s ignores code %d in state %d\n", name_, packet.code,
                    static_cast<int>(state_));
      CountDiscard();
      return;
  }
  switch (packet.code) {
    case kConfigureRequest:
      OnPeerRequest(packet, now_ms);
      break;
    case kConfigureAck:
    case kConfigureNak:
    case kConfigureReject:
      if (!AnswersLastRequest(packet)) return;
      if (packet.code == kConfigureAck)
        OnAck(now_ms);
      else
        OnNakOrReject(packet, now_ms);
      break;
    case kTerminateRequest:
      OnTerminateRequest(packet);
      break;
    case kTerminateAck:
      OnTerminateAck(now_ms);
      break;
    case kCodeReject:
      OnCodeReject();
      break;
    default:
      if (!HandleOtherCode(packet)) LCP_Send_Code_Reject(packet);
      break;
  }
}

bool CPppAutomaton::AnswersLastRequest(const LCP_PACKET& packet) const {
  if (packet.identifier == request_identifier_) return true;
  NetDebugPrint(kNetDebugInfo, u"%s: answer id %d is not that of request %d\n", name_,
                packet.identifier, request_identifier_);
  return false;
}

bool CPppAutomaton::CheckPeerRequest(const LCP_PACKET& packet) {
  if (!PppOptionsWellFormed(packet.data)) {
    NetDebugPrint(kNetDebugError, u"%s: malformed Configure-Request dropped\n", name_);
    return false;
  }
  BeginRequestCheck();
  CPppPacketWriter nak(kConfigureNak, packet.identifier, peer_mru_);
  CPppPacketWriter reject(kConfigureReject, packet.identifier, peer_mru_);
  bool naked = false;
  bool rejected = false;
  ForEachPppOption(packet.data, [&](const PPP_OPTION& option) {
    switch (CheckRequestOption(option, nak)) {
      case PPP_OPTION_VERDICT::kAccept:
        break;
      case PPP_OPTION_VERDICT::kNak:
        naked = true;
        break;
      case PPP_OPTION_VERDICT::kReject:
        rejected = true;
        reject.AppendCut(option.whole);
        break;
    }
  });
  // A Nak goes out alone: the peer's next request will meet the rejects again.
  if (naked) {
    LcpSendNak(nak);
    return false;
  }
  if (rejected) {
    LcpSendReject(reject);
    return false;
  }
  LcpSendAck(packet);
  CommitAckedRequest();
  return true;
}

void CPppAutomaton::LcpSendAck(const LCP_PACKET& request) {
  CPppPacketWriter ack(kConfigureAck, request.identifier, peer_mru_);
  ack.AppendCut(request.data);
  Send(ack.Bytes());
}

void CPppAutomaton::LcpSendNak(CPppPacketWriter& nak) { Send(nak.Bytes()); }

void CPppAutomaton::LcpSendReject(CPppPacketWriter& reject) { Send(reject.Bytes()); }

void CPppAutomaton::LCP_Send_Terminate_Ack(const LCP_PACKET& request) {
  CPppPacketWriter ack(kTerminateAck, request.identifier, peer_mru_);
  ack.AppendCut(request.data);
  Send(ack.Bytes());
}

void CPppAutomaton::OnPeerRequest(const LCP_PACKET& packet, uint64_t now_ms) {
  // A request while open means the peer starts over: so do we.
  if (state_ == PPP_STATE::kOpened) LcpSendConfigReq(now_ms);
  const bool acked = CheckPeerRequest(packet);
  switch (state_) {
    case PPP_STATE::kReqSent:
    case PPP_STATE::kAckSent:
    case PPP_STATE::kOpened:
      Become(acked ? PPP_STATE::kAckSent : PPP_STATE::kReqSent);
      break;
    case PPP_STATE::kAckRcvd:
      if (acked) Become(PPP_STATE::kOpened);
      break;
    default:
      break;
  }
}

void CPppAutomaton::OnAck(uint64_t now_ms) {
  switch (state_) {
    case PPP_STATE::kReqSent:
      request_sends_ = 0;
      Become(PPP_STATE::kAckRcvd);
      break;
    case PPP_STATE::kAckSent:
      request_sends_ = 0;
      Become(PPP_STATE::kOpened);
      break;
    default:
      // An Ack we did not wait for: negotiate again.
      LcpSendConfigReq(now_ms);
      Become(PPP_STATE::kReqSent);
      break;
  }
}

void CPppAutomaton::OnNakOrReject(const LCP_PACKET& packet, uint64_t now_ms) {
  bool keeps_going = true;
  const bool well_formed = ForEachPppOption(packet.data, [&](const PPP_OPTION& option) {
    if (packet.code == kConfigureNak)
      TakeNakOption(option);
    else if (!TakeRejectOption(option))
      keeps_going = false;
  });
  if (!well_formed) {
    NetDebugPrint(kNetDebugError, u"%s: malformed Nak or Reject dropped\n", name_);
    return;
  }
  if (!keeps_going) {
    Become(PPP_STATE::kStopped);
    return;
  }
  request_sends_ = 0;
  LcpSendConfigReq(now_ms);
  if (state_ == PPP_STATE::kAckRcvd || state_ == PPP_STATE::kOpened) Become(PPP_STATE::kReqSent);
}

void CPppAutomaton::OnTerminateRequest(const LCP_PACKET& packet) {
  LCP_Send_Terminate_Ack(packet);
  switch (state_) {
    case PPP_STATE::kAckRcvd:
    case PPP_STATE::kAckSent:
      Become(PPP_STATE::kReqSent);
      break;
    case PPP_STATE::kOpened:
      Become(PPP_STATE::kStopping);
      break;
    case PPP_STATE::kStopping:
      Become(PPP_STATE::kStarting);
      break;
    default:
      break;
  }
}

void CPppAutomaton::OnTerminateAck(uint64_t now_ms) {
  if (state_ == PPP_STATE::kAckRcvd) {
    Become(PPP_STATE::kReqSent);
  } else if (state_ == PPP_STATE::kOpened) {
    LcpSendConfigReq(now_ms);
    Become(PPP_STATE::kReqSent);
  }
}

void CPppAutomaton::OnCodeReject() {
  // Every code we send is one the peer must know, so a Code-Reject ends the negotiation.
  if (state_ == PPP_STATE::kOpened) {
    LcpSendTerminateReq();
    Become(PPP_STATE::kStopping);
  } else {
    Become(PPP_STATE::kStopped);
  }
}
