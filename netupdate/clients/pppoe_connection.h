// One PPPoE connection: discovery (PADI, offers, PADR, confirmation) and then the session whose
// frames carry the PPP link. It takes whole Ethernet frames, 0.5-second ticks and the time, and
// gives frames to its sender; the protocol that moves frames is someone else's. Discovery sends
// a PADI at once and five more a tick apart, then gives up; the first acceptable offer wins.
#pragma once

#include "netupdate/clients/ppp_link.h"
#include "netupdate/clients/pppoe_frame.h"

inline constexpr uint64_t kPppoeTickMs = 500;
inline constexpr uint32_t kPppoeDiscoveryRetries = 5;
inline constexpr size_t kPppoeRecordedTagLimit = 256;

enum class PPPOE_STATE : uint16_t {
  kIdle = 0,
  kPadiSent = 1,
  kPadrSent = 2,
  kSession = 3,
  kTerminated = 4,
};

enum class PPPOE_RESULT : uint16_t {
  kNone = 0,
  kDiscoveryFailed = 1,
  kLcpFailed = 2,
  kPapFailed = 3,
  kChapFailed = 4,
  kIpcpFailed = 5,
};

class IFrameSender {
 public:
  // `secret` frames carry an account: the sender wipes its copies once they are sent.
  virtual void PPPOE_Send_Frame(ByteSpan frame, bool secret) = 0;

 protected:
  ~IFrameSender() = default;
};

// Both ends of the session: the access concentrator, ourselves, and the session id.
struct PPPOE_ADDRESS {
  MAC_ADDRESS server;
  MAC_ADDRESS own;
  uint16_t session_id;
};

struct PPPOE_SETTINGS {
  MAC_ADDRESS own_address;
  ByteSpan service_name;
  PPP_LINK_SETTINGS ppp;
};

class CPppoeConnection final : private IPppSender {
 public:
  CPppoeConnection(IFrameSender& sender, const PPPOE_SETTINGS& settings);

  void StartDiscovery();
  void Input(ByteSpan frame, uint64_t now_ms);
  // The 0.5-second timer: discovery retries, then the link's own timers.
  void Tick(uint64_t now_ms);
  // A PADT when a session is up; then IDLE.
  void PPPOETerminate();

  PPPOE_STATE State() const { return state_; }
  // A lasting failure, or none.
  PPPOE_RESULT Result() const;
  bool LinkOpened() const {
    return state_ == PPPOE_STATE::kSession && link_.Result() == PPP_LINK_RESULT::kOpened;
  }
  const PPP_SESSION& Link() const { return link_; }
  const PPPOE_ADDRESS& Address() const { return address_; }
  uint32_t SessionFrames() const { return session_frames_; }

 private:
  struct RECORDED_TAG {
    std::array<uint8_t, kPppoeRecordedTagLimit> bytes{};
    size_t length = 0;
    ByteSpan View() const { return ByteSpan(bytes.data(), length); }
  };

  void SendPppoe(CPppoeFrameWriter& frame, bool secret);
  void PppoeSendPadi();
  void PppoeSendPadr();
  void PppoeSendPadt();
  void AddHostUniq(CPppoeFrameWriter& frame);
  void SendPpp(uint16_t protocol, ByteSpan packet) override;

  void PppoeReceiveDiscovery(const PPPOE_FRAME_VIEW& frame, uint64_t now_ms);
  void PppoeReceivePado(const PPPOE_FRAME_VIEW& frame);
  void PppoeReceivePads(const PPPOE_FRAME_VIEW& frame, uint64_t now_ms);
  void PppoeReceiveSession(const PPPOE_FRAME_VIEW& frame, uint64_t now_ms);
  bool ServiceNameMatches(ByteSpan name) const;
  void Fail();

  IFrameSender& sender_;
  const ByteSpan service_name_;
  PPPOE_STATE state_ = PPPOE_STATE::kIdle;
  bool discovery_failed_ = false;
  uint32_t retries_ = 0;
  // Counts PADIs and PADRs; its low byte comes back in the Host-Uniq tag.
  uint32_t host_uniq_ = 0;
  PPPOE_ADDRESS address_;
  RECORDED_TAG ac_name_;
  RECORDED_TAG ac_cookie_;
  bool have_ac_name_ = false;
  uint32_t session_frames_ = 0;
  PPP_SESSION link_;
};
