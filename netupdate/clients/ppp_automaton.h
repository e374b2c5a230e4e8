// The option-negotiation automaton that LCP and IPCP share (the RFC 1661 states that a client
// passes through): requests with a restart timer, the checks of the peer's requests, answers to
// the peer's Acks, Naks and Rejects of ours, termination and Code-Rejects. What the options
// mean is left to each protocol; the automaton only moves bytes, time and states.
#pragma once

#include <cstdint>

#include "netupdate/clients/ppp_packet.h"
#include "uefi/base.h"

enum class PPP_STATE : uint8_t {
  kInitial = 0,
  kStarting = 1,
  kClosed = 2,
  kStopped = 3,
  kClosing = 4,
  kStopping = 5,
  kReqSent = 6,
  kAckRcvd = 7,
  kAckSent = 8,
  kOpened = 9,
};

// A request unanswered for this long is sent again, up to this many sends in all; then the
// protocol gives up.
inline constexpr uint64_t kPppRestartMs = 3000;
inline constexpr uint32_t kPppMaxRequestSends = 10;

// Where the link's packets go: one PPP packet after its protocol number.
class IPppSender {
 public:
  virtual void SendPpp(uint16_t protocol, ByteSpan packet) = 0;

 protected:
  ~IPppSender() = default;
};

// One counter serves the identifiers of every request the system sends.
class CPppIdentifiers {
 public:
  uint8_t Next() { return ++last_; }

 private:
  uint8_t last_ = 0;
};

// What the check of one option of the peer's request decided.
enum class PPP_OPTION_VERDICT : uint8_t { kAccept, kNak, kReject };

class CPppAutomaton {
 public:
  CPppAutomaton(uint16_t protocol, const CHAR16* name, IPppSender& sender,
                CPppIdentifiers& identifiers);
  virtual ~CPppAutomaton() = default;
  CPppAutomaton(const CPppAutomaton&) = delete;
  CPppAutomaton& operator=(const CPppAutomaton&) = delete;

  // Sends the first request and starts the restart timer.
  void Open(uint64_t now_ms);
  // Back to INITIAL, as before Open: for a protocol whose lower layer went down.
  void Reset();
  void Input(const LCP_PACKET& packet, uint64_t now_ms);
  void Tick(uint64_t now_ms);

  PPP_STATE State() const { return state_; }
  bool IsOpened() const { return state_ == PPP_STATE::kOpened; }
  // Gave up, was told to stop, or was refused: nothing will open it again.
  bool HasFailed() const;
  uint32_t DiscardCount() const { return discard_count_; }
  // The longest packet the peer takes; answers that echo the peer's bytes are cut to it.
  void SetPeerMru(uint16_t mru) { peer_mru_ = mru; }
  uint16_t PeerMru() const { return peer_mru_; }

 protected:
  // The options of our next request.
  virtual void WriteRequestOptions(CPppPacketWriter& packet) = 0;
  // Called before the options of one peer request are checked, and after an Ack was sent.
  virtual void BeginRequestCheck() {}
  virtual void CommitAckedRequest() {}
  // Checks one option of the peer's request; for a Nak, `nak` gets the option we would take.
  virtual PPP_OPTION_VERDICT CheckRequestOption(const PPP_OPTION& option,
                                                CPppPacketWriter& nak) = 0;
  // One option of the peer's Nak or Reject of our last request.
  virtual void TakeNakOption(const PPP_OPTION& option) = 0;
  // False when the option cannot be given up, which ends the protocol.
  virtual bool TakeRejectOption(const PPP_OPTION& option) = 0;
  // Codes beyond the configure and terminate codes; false sends a Code-Reject.
  virtual bool HandleOtherCode(const LCP_PACKET& packet) {
    (void)packet;
    return false;
  }

  void Send(ByteSpan packet) { sender_.SendPpp(protocol_, packet); }
  // The answers, built as LCP builds them; IPCP shares them.
  void LCP_Send_Code_Reject(const LCP_PACKET& packet);
  void LcpSendAck(const LCP_PACKET& request);
  void LcpSendNak(CPppPacketWriter& nak);
  void LcpSendReject(CPppPacketWriter& reject);
  void LCP_Send_Terminate_Ack(const LCP_PACKET& request);
  void CountDiscard() { ++discard_count_; }
  uint8_t NextIdentifier() { return identifiers_.Next(); }
  const CHAR16* Name() const { return name_; }

 private:
  // A Configure-Request with the protocol's options; it starts the restart timer.
  void LcpSendConfigReq(uint64_t now_ms);
  void LcpSendTerminateReq();
  // True when the peer's request was acknowledged.
  bool CheckPeerRequest(const LCP_PACKET& packet);
  bool AnswersLastRequest(const LCP_PACKET& packet) const;
  void OnPeerRequest(const LCP_PACKET& packet, uint64_t now_ms);
  void OnAck(uint64_t now_ms);
  void OnNakOrReject(const LCP_PACKET& packet, uint64_t now_ms);
  void OnTerminateRequest(const LCP_PACKET& packet);
  void OnTerminateAck(uint64_t now_ms);
  void OnCodeReject();
  void Become(PPP_STATE state);

  const uint16_t protocol_;
  const CHAR16* name_;
  IPppSender& sender_;
  CPppIdentifiers& identifiers_;
  PPP_STATE state_ = PPP_STATE::kInitial;
  uint8_t request_identifier_ = 0;
  uint32_t request_sends_ = 0;
  uint64_t restart_at_ms_ = 0;
  uint32_t discard_count_ = 0;
  uint16_t peer_mru_ = kPppoeMru;
};
