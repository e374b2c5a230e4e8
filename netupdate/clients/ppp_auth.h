// Authentication of ourselves to the access concentrator once LCP is open: PAP sends the
// account and repeats it until the peer answers; CHAP answers each challenge with the MD5 of
// identifier, password and challenge, also the ones a peer sends from time to time while the
// link is up. We never ask the peer to authenticate. The account is kept while the link may
// need it and wiped when the link closes or the peer refuses it.
#pragma once

#include <array>

#include "netupdate/clients/lcp.h"

inline constexpr size_t kPppAccountTextLimit = 40;

// Codes of PAP and CHAP.
inline constexpr uint8_t kPapAuthenticateRequest = 1;
inline constexpr uint8_t kPapAuthenticateAck = 2;
inline constexpr uint8_t kPapAuthenticateNak = 3;
inline constexpr uint8_t kChapChallenge = 1;
inline constexpr uint8_t kChapResponse = 2;
inline constexpr uint8_t kChapSuccess = 3;
inline constexpr uint8_t kChapFailure = 4;

enum class PPP_AUTH_RESULT : uint8_t { kPending, kSucceeded, kFailed };

// The account as the link holds it; it wipes itself when told to and when it is destroyed.
class CPppAccount {
 public:
  // Names and passwords longer than the limit are cut to it.
  CPppAccount(ByteSpan name, ByteSpan password);
  ~CPppAccount() { Wipe(); }
  CPppAccount(const CPppAccount&) = delete;
  CPppAccount& operator=(const CPppAccount&) = delete;

  void Wipe();
  bool Wiped() const { return wiped_; }
  ByteSpan Name() const { return ByteSpan(name_.data(), name_length_); }
  ByteSpan Password() const { return ByteSpan(password_.data(), password_length_); }

 private:
  std::array<uint8_t, kPppAccountTextLimit> name_{};
  std::array<uint8_t, kPppAccountTextLimit> password_{};
  uint8_t name_length_ = 0;
  uint8_t password_length_ = 0;
  bool wiped_ = false;
};

class CPppAuth {
 public:
  CPppAuth(IPppSender& sender, CPppIdentifiers& identifiers, ByteSpan name, ByteSpan password);

  // Begins the method the peer asked for; none succeeds at once.
  void Start(PPP_AUTH method, uint64_t now_ms);
  // Input of the method's protocol; other protocols are not for it.
  void Input(uint16_t protocol, const LCP_PACKET& packet, uint64_t now_ms);
  void Tick(uint64_t now_ms);
  // The link is gone: the account is wiped and nothing more is answered.
  void Close() { account_.Wipe(); }

  PPP_AUTH Method() const { return method_; }
  PPP_AUTH_RESULT Result() const { return result_; }
  bool HoldsAccount() const { return !account_.Wiped(); }

 private:
  void PapSendAuthenticate(uint64_t now_ms);
  void PPP_PAP_Interpret(const LCP_PACKET& packet);
  void ChapInterpret(const LCP_PACKET& packet, uint64_t now_ms);
  void ChapSendResponse(const LCP_PACKET& packet, uint64_t now_ms);
  void Finish(PPP_AUTH_RESULT result);

  IPppSender& sender_;
  CPppIdentifiers& identifiers_;
  CPppAccount account_;
  PPP_AUTH method_ = PPP_AUTH::kNone;
  PPP_AUTH_RESULT result_ = PPP_AUTH_RESULT::kPending;
  uint8_t request_identifier_ = 0;
  bool answered_challenge_ = false;
  uint32_t request_sends_ = 0;
  uint64_t restart_at_ms_ = 0;
};
