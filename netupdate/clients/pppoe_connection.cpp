#include "netupdate/clients/pppoe_connection.h"

#include <algorithm>

#include "netupdate/clients/net_debug.h"

namespace {

constexpr size_t kHostUniqBytes = 4;
constexpr size_t kPppProtocolBytes = 2;
// So much of each frame's payload is traced.
constexpr size_t kTracedPayloadBytes = 30;
constexpr size_t kTracedBytesPerLine = 15;

bool IsAuthentication(ByteSpan ppp_payload) {
  if (ppp_payload.size() < kPppProtocolBytes) return false;
  const uint16_t protocol = static_cast<uint16_t>(ppp_payload[0] << 8 | ppp_payload[1]);
  return protocol == kPppPap || protocol == kPppChap;
}

void TracePayload(ByteSpan payload) {
  const ByteSpan shown = payload.first(std::min(payload.size(), kTracedPayloadBytes));
  CHAR16 line[kTracedBytesPerLine * 3 + 1];
  for (size_t start = 0; start < shown.size(); start += kTracedBytesPerLine) {
    size_t at = 0;
    const size_t end = std::min(shown.size(), start + kTracedBytesPerLine);
    for (size_t i = start; i < end; ++i) {
      constexpr char16_t kHex[] = u"0123456789ABCDEF";
      line[at++] = kHex[shown[i] >> 4];
      line[at++] = kHex[shown[i] & 0xF];
      line[at++] = u' ';
    }
    line[at] = 0;
    NetDebugPrint(kNetDebugInfo, start == 0 ? u"data(first 30 bytes)= %s\n" : u"%s\n", line);
  }
}

void TraceFrame(const CHAR16* direction, ByteSpan frame) {
  const std::optional<PPPOE_FRAME_VIEW> view = ParsePppoeFrame(frame);
  if (!view) return;
  NetDebugPrint(kNetDebugInfo,
                u"%s: Protocol Type=%x, VersionType=%x, code=%02x, Session ID=%04x, Length=%04x\n",
                direction, view->ether_type, view->version_type, view->code, view->session_id,
                view->payload.size());
  // The account travels in PAP and CHAP packets: their bytes are never traced.
  if (view->ether_type == kEtherTypePppoeSession && IsAuthentication(view->payload)) return;
  TracePayload(view->payload);
}

}  // namespace

CPppoeConnection::CPppoeConnection(IFrameSender& sender, const PPPOE_SETTINGS& settings)
    : sender_(sender),
      service_name_(settings.service_name),
      address_{.server = {}, .own = settings.own_address, .session_id = 0},
      link_(*this, settings.ppp) {}

PPPOE_RESULT CPppoeConnection::Result() const {
  if (discovery_failed_) return PPPOE_RESULT::kDiscoveryFailed;
  if (state_ != PPPOE_STATE::kSession) return PPPOE_RESULT::kNone;
  switch (link_.Result()) {
    case PPP_LINK_RESULT::kLcpFailed:
      return PPPOE_RESULT::kLcpFailed;
    case PPP_LINK_RESULT::kPapFailed:
      return PPPOE_RESULT::kPapFailed;
    case PPP_LINK_RESULT::kChapFailed:
      return PPPOE_RESULT::kChapFailed;
    case PPP_LINK_RESULT::kIpcpFailed:
      return PPPOE_RESULT::kIpcpFailed;
    default:
      return PPPOE_RESULT::kNone;
  }
}

void CPppoeConnection::SendPppoe(CPppoeFrameWriter& frame, bool secret) {
  const ByteSpan bytes = frame.Bytes();
  TraceFrame(u"PPPOE_Send_Frame", bytes);
  sender_.PPPOE_Send_Frame(bytes, secret);
  if (secret) frame.Wipe();
}

void CPppoeConnection::AddHostUniq(CPppoeFrameWriter& frame) {
  // The counter in host order; the offer's first byte is compared with it.
  const uint8_t raw[kHostUniqBytes] = {
      static_cast<uint8_t>(host_uniq_), static_cast<uint8_t>(host_uniq_ >> 8),
      static_cast<uint8_t>(host_uniq_ >> 16), static_cast<uint8_t>(host_uniq_ >> 24)};
  frame.AddTag(kTagHostUniq, raw);
}

void CPppoeConnection::PppoeSendPadi() {
  NetDebugPrint(kNetDebugInfo, u"PPPOE PADI\n");
  ++host_uniq_;
  CPppoeFrameWriter frame(kBroadcastMac, address_.own, kEtherTypePppoeDiscovery, kPppoePadi, 0);
  frame.AddTag(kTagServiceName, service_name_);
  AddHostUniq(frame);
  SendPppoe(frame, false);
}

void CPppoeConnection::PppoeSendPadr() {
  NetDebugPrint(kNetDebugInfo, u"PPPOE PADR\n");
  ++host_uniq_;
  CPppoeFrameWriter frame(address_.server, address_.own, kEtherTypePppoeDiscovery, kPppoePadr, 0);
  if (!service_name_.empty()) frame.AddTag(kTagServiceName, service_name_);
  AddHostUniq(frame);
  if (ac_cookie_.length != 0) frame.AddTag(kTagAcCookie, ac_cookie_.View());
  SendPppoe(frame, false);
}

void CPppoeConnection::PppoeSendPadt() {
  NetDebugPrint(kNetDebugInfo, u"PPPOE PADT\n");
  CPppoeFrameWriter frame(address_.server, address_.own, kEtherTypePppoeDiscovery, kPppoePadt,
                          address_.session_id);
  SendPppoe(frame, false);
}

void CPppoeConnection::SendPpp(uint16_t protocol, ByteSpan packet) {
  CPppoeFrameWriter frame(address_.server, address_.own, kEtherTypePppoeSession, kPppoeSessionData,
                          address_.session_id);
  const uint8_t raw[kPppProtocolBytes] = {static_cast<uint8_t>(protocol >> 8),
                                          static_cast<uint8_t>(protocol)};
  if (!frame.AddPayload(raw) || !frame.AddPayload(packet)) return;
  SendPppoe(frame, protocol == kPppPap || protocol == kPppChap);
}

void CPppoeConnection::StartDiscovery() {
  NetDebugPrint(kNetDebugInfo, u"PPPOE Discovery Phase\n");
  discovery_failed_ = false;
  retries_ = 0;
  state_ = PPPOE_STATE::kPadiSent;
  PppoeSendPadi();
}

void CPppoeConnection::Fail() {
  discovery_failed_ = true;
  PPPOETerminate();
}

void CPppoeConnection::PPPOETerminate() {
  NetDebugPrint(kNetDebugInfo, u"PPPOETerminate\n");
  if (state_ == PPPOE_STATE::kIdle) return;
  if (state_ == PPPOE_STATE::kSession) PppoeSendPadt();
  link_.Close();
  state_ = PPPOE_STATE::kIdle;
  ac_name_.length = 0;
  ac_cookie_.length = 0;
  have_ac_name_ = false;
}

void CPppoeConnection::Tick(uint64_t now_ms) {
  switch (state_) {
    case PPPOE_STATE::kPadiSent:
    case PPPOE_STATE::kPadrSent: {
      const bool padi = state_ == PPPOE_STATE::kPadiSent;
      if (retries_ < kPppoeDiscoveryRetries) {
        ++retries_;
        if (padi)
          PppoeSendPadi();
        else
          PppoeSendPadr();
      } else {
        NetDebugPrint(kNetDebugError, padi ? u"PPPOE Debug Message:PADI retries exceeded\n"
                                           : u"PPPOE Debug Message:PADR retries exceeded\n");
        Fail();
      }
      break;
    }
    case PPPOE_STATE::kSession:
      link_.Tick(now_ms);
      break;
    default:
      break;
  }
}

void CPppoeConnection::Input(ByteSpan frame, uint64_t now_ms) {
  const std::optional<PPPOE_FRAME_VIEW> view = ParsePppoeFrame(frame);
  if (!view) {
    NetDebugPrint(kNetDebugError, u"Receive PPPoE frame: shorter than its length, dropped\n");
    return;
  }
  if (view->version_type != kPppoeVersionType) {
    NetDebugPrint(kNetDebugError, u"Wrong Type: 0x%x\n", view->version_type);
    return;
  }
  TraceFrame(u"Receive_PPPOE_Frame", frame);
  if (view->ether_type == kEtherTypePppoeDiscovery)
    PppoeReceiveDiscovery(*view, now_ms);
  else if (view->ether_type == kEtherTypePppoeSession)
    PppoeReceiveSession(*view, now_ms);
}

void CPppoeConnection::PppoeReceiveDiscovery(const PPPOE_FRAME_VIEW& frame, uint64_t now_ms) {
  if (!ForEachPppoeTag(frame.payload, [](const PPPOE_TAG_VIEW&) {})) {
    NetDebugPrint(kNetDebugError, u"Tags is Invalid\n");
    return;
  }
  if (frame.destination == kBroadcastMac) {
    NetDebugPrint(kNetDebugError, u"PPPoE discovery frame to the broadcast address dropped\n");
    return;
  }
  if (frame.destination != address_.own) return;
  switch (frame.code) {
    case kPppoePado:
      if (frame.session_id != 0) {
        NetDebugPrint(kNetDebugError, u"PADO with nonzero session id\n");
      } else if (state_ != PPPOE_STATE::kPadiSent) {
        NetDebugPrint(kNetDebugError, u"State Error: %d\n", static_cast<int>(state_));
      } else {
        PppoeReceivePado(frame);
      }
      break;
    case kPppoePads:
      if (state_ == PPPOE_STATE::kPadrSent && frame.source == address_.server)
        PppoeReceivePads(frame, now_ms);
      break;
    case kPppoePadt:
      if (frame.session_id == 0) {
        NetDebugPrint(kNetDebugError, u"PADT with 0 session id\n");
      } else if (state_ == PPPOE_STATE::kSession && frame.session_id == address_.session_id &&
                 frame.source == address_.server) {
        NetDebugPrint(kNetDebugInfo, u"PPPOEReceivePADT\n");
        link_.Close();
        state_ = PPPOE_STATE::kTerminated;
        discovery_failed_ = true;
      }
      break;
    default:
      NetDebugPrint(kNetDebugError, u"PPPOE Debug Message: unkown packet code 0x%x\n", frame.code);
      break;
  }
}

bool CPppoeConnection::ServiceNameMatches(ByteSpan name) const {
  return std::equal(name.begin(), name.end(), service_name_.begin(), service_name_.end());
}

void CPppoeConnection::PppoeReceivePado(const PPPOE_FRAME_VIEW& frame) {
  NetDebugPrint(kNetDebugInfo, u"PPPOE Receive PADO\n");
  bool service_matched = false;
  bool host_uniq_seen = false;
  bool host_uniq_bad_length = false;
  bool error_tag = false;
  uint8_t host_uniq = 0;
  std::optional<ByteSpan> ac_name;
  std::optional<ByteSpan> ac_cookie;
  ForEachPppoeTag(frame.payload, [&](const PPPOE_TAG_VIEW& tag) {
    switch (tag.type) {
      case kTagServiceName:
        service_matched = service_matched || ServiceNameMatches(tag.value);
        break;
      case kTagAcName:
        ac_name = tag.value;
        break;
      case kTagAcCookie:
        ac_cookie = tag.value;
        break;
      case kTagHostUniq:
        if (tag.value.size() != kHostUniqBytes)
          host_uniq_bad_length = true;
        else
          host_uniq = tag.value[0];
        host_uniq_seen = true;
        break;
      case kTagServiceNameError:
      case kTagAcSystemError:
      case kTagGenericError:
        error_tag = true;
        break;
      default:
        break;
    }
  });
  if (host_uniq_bad_length) {
    NetDebugPrint(kNetDebugError, u"Host-Uniq tag has wrong length\n");
    return;
  }
  if (!host_uniq_seen) {
    NetDebugPrint(kNetDebugError, u"HaveHostUniq = 0\n");
    return;
  }
  if (!ac_name) {
    NetDebugPrint(kNetDebugError, u"ACName == NULL\n");
    return;
  }
  if (error_tag) {
    NetDebugPrint(kNetDebugError, u"ERROR Type\n");
    return;
  }
  if (host_uniq != static_cast<uint8_t>(host_uniq_)) {
    NetDebugPrint(kNetDebugError, u"HostUniq = %x PPPOEService->PPPOEHostUniq = %x\n", host_uniq,
                  host_uniq_);
    return;
  }
  if (!service_matched) {
    NetDebugPrint(kNetDebugError, u"CheckPassFlag = 0\n");
    return;
  }
  if (ac_name->size() > kPppoeRecordedTagLimit ||
      (ac_cookie && ac_cookie->size() > kPppoeRecordedTagLimit)) {
    NetDebugPrint(kNetDebugError, u"PADO: a tag too long to keep\n");
    return;
  }
  if (have_ac_name_ && !std::equal(ac_name->begin(), ac_name->end(), ac_name_.View().begin(),
                                   ac_name_.View().end())) {
    NetDebugPrint(kNetDebugError, u"AC Name different with earlier record\n");
    return;
  }
  std::copy(ac_name->begin(), ac_name->end(), ac_name_.bytes.begin());
  ac_name_.length = ac_name->size();
  have_ac_name_ = !ac_name->empty();
  ac_cookie_.length = 0;
  if (ac_cookie) {
    std::copy(ac_cookie->begin(), ac_cookie->end(), ac_cookie_.bytes.begin());
    ac_cookie_.length = ac_cookie->size();
  }
  address_.server = frame.source;
  state_ = PPPOE_STATE::kPadrSent;
  retries_ = 0;
  PppoeSendPadr();
}

void CPppoeConnection::PppoeReceivePads(const PPPOE_FRAME_VIEW& frame, uint64_t now_ms) {
  NetDebugPrint(kNetDebugInfo, u"PPPOE Receive PADS\n");
  std::optional<ByteSpan> service_name;
  std::optional<uint8_t> host_uniq;
  bool bad_host_uniq = false;
  bool error_tag = false;
  ForEachPppoeTag(frame.payload, [&](const PPPOE_TAG_VIEW& tag) {
    switch (tag.type) {
      case kTagServiceName:
        if (service_name) NetDebugPrint(kNetDebugInfo, u"more than one service name received\n");
        service_name = tag.value;
        break;
      case kTagHostUniq:
        if (tag.value.size() != kHostUniqBytes)
          bad_host_uniq = true;
        else
          host_uniq = tag.value[0];
        break;
      case kTagServiceNameError:
      case kTagAcSystemError:
      case kTagGenericError:
        error_tag = true;
        break;
      default:
        break;
    }
  });
  if (bad_host_uniq || !host_uniq || !service_name) return;
  if (*host_uniq != static_cast<uint8_t>(host_uniq_)) {
    NetDebugPrint(kNetDebugError, u"wrong Host-Uniq: 0x%x\n", *host_uniq);
    return;
  }
  if (error_tag || frame.session_id == 0) {
    NetDebugPrint(kNetDebugError, u"PADS: the server refuses the session\n");
    return;
  }
  if (!ServiceNameMatches(*service_name)) {
    NetDebugPrint(kNetDebugError, u"PADS names another service\n");
    address_.session_id = frame.session_id;
    state_ = PPPOE_STATE::kSession;
    Fail();
    return;
  }
  address_.session_id = frame.session_id;
  state_ = PPPOE_STATE::kSession;
  session_frames_ = 0;
  NetDebugPrint(kNetDebugInfo, u"PPPoE session %04x\n", address_.session_id);
  link_.Open(now_ms);
}

void CPppoeConnection::PppoeReceiveSession(const PPPOE_FRAME_VIEW& frame, uint64_t now_ms) {
  if (state_ != PPPOE_STATE::kSession) return;
  if (frame.code != kPppoeSessionData) {
    NetDebugPrint(kNetDebugError, u"Session stage packet with non-0 code\n");
  } else if (frame.session_id != address_.session_id) {
    NetDebugPrint(kNetDebugError, u"Session id is no match\n");
  } else if (frame.source != address_.server) {
    NetDebugPrint(kNetDebugError, u"Packet not from expected server\n");
  } else if (frame.destination != address_.own) {
    NetDebugPrint(kNetDebugError, u"Packet is not directly for us\n");
  } else {
    ++session_frames_;
    link_.PppInput(frame.payload, now_ms);
  }
}
