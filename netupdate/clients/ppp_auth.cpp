#include "netupdate/clients/ppp_auth.h"

#include <algorithm>

#include "browser/lib/secret_buffer.h"
#include "netupdate/clients/md5.h"
#include "netupdate/clients/net_debug.h"

namespace {

// Identifier, password and the longest challenge value.
constexpr size_t kChapDigestInputLimit = 1 + kPppAccountTextLimit + 255;

}  // namespace

CPppAccount::CPppAccount(ByteSpan name, ByteSpan password) {
  name_length_ = static_cast<uint8_t>(std::min(name.size(), kPppAccountTextLimit));
  password_length_ = static_cast<uint8_t>(std::min(password.size(), kPppAccountTextLimit));
  std::copy_n(name.begin(), name_length_, name_.begin());
  std::copy_n(password.begin(), password_length_, password_.begin());
}

void CPppAccount::Wipe() {
  WipeMemory(name_.data(), name_.size());
  WipeMemory(password_.data(), password_.size());
  name_length_ = 0;
  password_length_ = 0;
  wiped_ = true;
}

CPppAuth::CPppAuth(IPppSender& sender, CPppIdentifiers& identifiers, ByteSpan name,
                   ByteSpan password)
    : sender_(sender), identifiers_(identifiers), account_(name, password) {}

void CPppAuth::Finish(PPP_AUTH_RESULT result) {
  result_ = result;
  // A refused account is of no further use; an accepted one answers later challenges.
  if (result == PPP_AUTH_RESULT::kFailed) account_.Wipe();
}

void CPppAuth::Start(PPP_AUTH method, uint64_t now_ms) {
  method_ = method;
  request_sends_ = 0;
  answered_challenge_ = false;
  switch (method) {
    case PPP_AUTH::kNone:
      Finish(PPP_AUTH_RESULT::kSucceeded);
      break;
    case PPP_AUTH::kPap:
      NetDebugPrint(kNetDebugInfo, u"!!PPP PAP Configure Request!!\n");
      PapSendAuthenticate(now_ms);
      break;
    case PPP_AUTH::kChap:
      NetDebugPrint(kNetDebugInfo, u"!!PPP CHAP Configure Request!!\n");
      // The challenge is the peer's to send; wait for it as long as for PAP's answers.
      restart_at_ms_ = now_ms + kPppRestartMs * kPppMaxRequestSends;
      break;
  }
}

void CPppAuth::PapSendAuthenticate(uint64_t now_ms) {
  request_identifier_ = identifiers_.Next();
  CPppPacketWriter packet(kPapAuthenticateRequest, request_identifier_);
  const ByteSpan name = account_.Name();
  const ByteSpan password = account_.Password();
  packet.AppendByte(static_cast<uint8_t>(name.size()));
  packet.Append(name);
  packet.AppendByte(static_cast<uint8_t>(password.size()));
  packet.Append(password);
  ++request_sends_;
  restart_at_ms_ = now_ms + kPppRestartMs;
  NetDebugPrint(kNetDebugInfo, u"PAP Send Authentication\n");
  sender_.SendPpp(kPppPap, packet.Bytes());
  packet.Wipe();
}

void CPppAuth::Tick(uint64_t now_ms) {
  if (result_ != PPP_AUTH_RESULT::kPending || method_ == PPP_AUTH::kNone) return;
  if (now_ms < restart_at_ms_) return;
  if (method_ == PPP_AUTH::kPap && request_sends_ < kPppMaxRequestSends) {
    PapSendAuthenticate(now_ms);
    return;
  }
  NetDebugPrint(kNetDebugError, u"Authentication: the peer stays silent\n");
  Finish(PPP_AUTH_RESULT::kFailed);
}

void CPppAuth::Input(uint16_t protocol, const LCP_PACKET& packet, uint64_t now_ms) {
  if (result_ == PPP_AUTH_RESULT::kFailed) return;
  if (method_ == PPP_AUTH::kPap && protocol == kPppPap) PPP_PAP_Interpret(packet);
  if (method_ == PPP_AUTH::kChap && protocol == kPppChap) ChapInterpret(packet, now_ms);
}

void CPppAuth::PPP_PAP_Interpret(const LCP_PACKET& packet) {
  NetDebugPrint(kNetDebugInfo, u"PPP_PAP_Interpret\n");
  // Requests from the peer are not answered: we do not authenticate it.
  if (packet.code == kPapAuthenticateRequest || packet.identifier != request_identifier_ ||
      result_ != PPP_AUTH_RESULT::kPending) {
    return;
  }
  if (packet.code == kPapAuthenticateAck) {
    NetDebugPrint(kNetDebugInfo, u"Authentication Success\n");
    Finish(PPP_AUTH_RESULT::kSucceeded);
  } else if (packet.code == kPapAuthenticateNak) {
    NetDebugPrint(kNetDebugError, u"PAP: the peer refuses the account\n");
    Finish(PPP_AUTH_RESULT::kFailed);
  }
}

void CPppAuth::ChapInterpret(const LCP_PACKET& packet, uint64_t now_ms) {
  NetDebugPrint(kNetDebugInfo, u"PPP_CHAP_Interpret\n");
  switch (packet.code) {
    case kChapChallenge:
      ChapSendResponse(packet, now_ms);
      break;
    case kChapSuccess:
      if (answered_challenge_ && packet.identifier == request_identifier_ &&
          result_ == PPP_AUTH_RESULT::kPending) {
        NetDebugPrint(kNetDebugInfo, u"Authentication Success\n");
        Finish(PPP_AUTH_RESULT::kSucceeded);
      }
      break;
    case kChapFailure:
      if (answered_challenge_ && packet.identifier == request_identifier_) {
        NetDebugPrint(kNetDebugError, u"CHAP: the peer refuses the account\n");
        Finish(PPP_AUTH_RESULT::kFailed);
      }
      break;
    default:
      break;
  }
}

void CPppAuth::ChapSendResponse(const LCP_PACKET& packet, uint64_t now_ms) {
  // Challenges go on after success, as long as the peer likes; a closed link or a refused
  // account has nothing to answer with.
  if (account_.Wiped()) return;
  ByteReader reader(packet.data);
  const uint8_t value_size = reader.Le8();
  const ByteSpan value = reader.Bytes(value_size);
  if (reader.Failed() || value_size == 0) {
    NetDebugPrint(kNetDebugError, u"CHAP: malformed challenge dropped\n");
    return;
  }
  std::array<uint8_t, kChapDigestInputLimit> input{};
  size_t input_size = 0;
  input[input_size++] = packet.identifier;
  const ByteSpan password = account_.Password();
  std::copy(password.begin(), password.end(), input.begin() + input_size);
  input_size += password.size();
  std::copy(value.begin(), value.end(), input.begin() + input_size);
  input_size += value.size();
  const MD5_DIGEST digest = Md5Digest(ByteSpan(input.data(), input_size));
  WipeMemory(input.data(), input.size());

  CPppPacketWriter response(kChapResponse, packet.identifier);
  response.AppendByte(kMd5DigestBytes);
  response.Append(digest);
  response.Append(account_.Name());
  request_identifier_ = packet.identifier;
  answered_challenge_ = true;
  restart_at_ms_ = now_ms + kPppRestartMs * kPppMaxRequestSends;
  sender_.SendPpp(kPppChap, response.Bytes());
}
