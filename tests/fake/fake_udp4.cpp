#include "tests/fake/fake_udp4.h"

#include <cstring>

#include "tests/fake/violation.h"

struct FakeUdp4Service::CHILD {
  FakeUdp4Service* service = nullptr;
  EFI_HANDLE handle = nullptr;
  BOUND_PROTOCOL<EFI_UDP4_PROTOCOL, CHILD> bound{};
  bool configured = false;
  std::vector<EFI_UDP4_COMPLETION_TOKEN*> sent;
  EFI_UDP4_COMPLETION_TOKEN* receive = nullptr;
  EFI_UDP4_RECEIVE_DATA receive_data = {};
  std::vector<uint8_t> datagram;

  void Complete(EFI_UDP4_COMPLETION_TOKEN& token, EFI_STATUS status) {
    token.status = status;
    service->firmware().BootServices()->signal_event(token.event);
  }
};

namespace {

using CHILD = FakeUdp4Service::CHILD;
CHILD& Child(EFI_UDP4_PROTOCOL* self) { return OwnerOf<CHILD>(self); }

EFI_STATUS EFIAPI GetModeData(EFI_UDP4_PROTOCOL* self, EFI_UDP4_CONFIG_DATA* config,
                              EFI_IP4_MODE_DATA*, EFI_MANAGED_NETWORK_CONFIG_DATA*,
                              EFI_SIMPLE_NETWORK_MODE*) {
  if (!Child(self).configured) return EFI_NOT_STARTED;
  if (config != nullptr) {
    *config = {};
    config->station_port = FakeUdp4Service::kChosenPort;
  }
  return EFI_SUCCESS;
}
EFI_STATUS EFIAPI Configure(EFI_UDP4_PROTOCOL* self, const EFI_UDP4_CONFIG_DATA* config) {
  CHILD& child = Child(self);
  if (config == nullptr) {
    child.configured = false;
    child.receive = nullptr;
    child.sent.clear();
    return EFI_SUCCESS;
  }
  if (child.configured) return EFI_ALREADY_STARTED;
  child.configured = true;
  return EFI_SUCCESS;
}
EFI_STATUS EFIAPI Groups(EFI_UDP4_PROTOCOL*, BOOLEAN, const EFI_IPv4_ADDRESS*) {
  return EFI_UNSUPPORTED;
}
EFI_STATUS EFIAPI Routes(EFI_UDP4_PROTOCOL* self, BOOLEAN, const EFI_IPv4_ADDRESS*,
                         const EFI_IPv4_ADDRESS*, const EFI_IPv4_ADDRESS*) {
  if (!Child(self).configured) return EFI_NOT_STARTED;
  Child(self).service->NoteRoute();
  return EFI_SUCCESS;
}
EFI_STATUS EFIAPI Transmit(EFI_UDP4_PROTOCOL* self, EFI_UDP4_COMPLETION_TOKEN* token) {
  CHILD& child = Child(self);
  if (!child.configured) return EFI_NOT_STARTED;
  const EFI_UDP4_TRANSMIT_DATA& data = *token->packet.tx_data;
  std::vector<uint8_t> datagram;
  for (uint32_t i = 0; i < data.fragment_count; ++i) {
    const auto* bytes = static_cast<const uint8_t*>(data.fragment_table[i].fragment_buffer);
    datagram.insert(datagram.end(), bytes, bytes + data.fragment_table[i].fragment_length);
  }
  child.service->NoteSent(datagram, data.udp_session_data != nullptr ? *data.udp_session_data
                                                                     : EFI_UDP4_SESSION_DATA{});
  child.sent.push_back(token);
  return EFI_SUCCESS;
}
EFI_STATUS EFIAPI Receive(EFI_UDP4_PROTOCOL* self, EFI_UDP4_COMPLETION_TOKEN* token) {
  CHILD& child = Child(self);
  if (!child.configured) return EFI_NOT_STARTED;
  if (child.receive != nullptr) return EFI_ACCESS_DENIED;
  child.receive = token;
  return EFI_SUCCESS;
}
EFI_STATUS EFIAPI Cancel(EFI_UDP4_PROTOCOL* self, EFI_UDP4_COMPLETION_TOKEN* token) {
  CHILD& child = Child(self);
  if (child.receive != nullptr && (token == nullptr || token == child.receive)) {
    EFI_UDP4_COMPLETION_TOKEN* cancelled = child.receive;
    child.receive = nullptr;
    child.service->NoteCancelled();
    child.Complete(*cancelled, EFI_ABORTED);
    return EFI_SUCCESS;
  }
  return token == nullptr ? EFI_SUCCESS : EFI_NOT_FOUND;
}
EFI_STATUS EFIAPI Poll(EFI_UDP4_PROTOCOL* self) {
  CHILD& child = Child(self);
  bool progressed = false;
  for (EFI_UDP4_COMPLETION_TOKEN* token : child.sent) {
    child.Complete(*token, EFI_SUCCESS);
    progressed = true;
  }
  child.sent.clear();
  if (child.receive != nullptr) {
    if (std::optional<std::vector<uint8_t>> reply = child.service->TakeReply()) {
      child.datagram = std::move(*reply);
      child.receive_data = {};
      child.receive_data.recycle_signal = child.service->RecycleEvent();
      child.receive_data.data_length = static_cast<uint32_t>(child.datagram.size());
      child.receive_data.fragment_count = 1;
      child.receive_data.fragment_table[0].fragment_length = child.receive_data.data_length;
      child.receive_data.fragment_table[0].fragment_buffer = child.datagram.data();
      EFI_UDP4_COMPLETION_TOKEN* token = child.receive;
      child.receive = nullptr;
      token->packet.rx_data = &child.receive_data;
      child.Complete(*token, EFI_SUCCESS);
      progressed = true;
    }
  }
  if (!progressed) child.service->firmware().AdvanceTime(FakeUdp4Service::kIdlePollMilliseconds);
  return EFI_SUCCESS;
}

}  // namespace

FakeUdp4Service::FakeUdp4Service(FakeFirmware& firmware, RESPONDER responder)
    : firmware_(firmware), responder_(std::move(responder)) {
  binding_.protocol = {CreateChild, DestroyChild};
  binding_.owner = this;
  handle_ = firmware_.protocols().InstallPlatformProtocol(nullptr, kUdp4ServiceBindingProtocolGuid,
                                                          &binding_.protocol);
  recycle_event_ =
      firmware_.events().CreatePlatformEvent(EVT_NOTIFY_SIGNAL, TPL_NOTIFY, Recycle, this);
}

FakeUdp4Service::~FakeUdp4Service() = default;

size_t FakeUdp4Service::ReceivesPosted() const {
  size_t posted = 0;
  for (const auto& child : children_) posted += child->receive != nullptr;
  return posted;
}

void FakeUdp4Service::NoteSent(const std::vector<uint8_t>& datagram,
                               const EFI_UDP4_SESSION_DATA& session) {
  sent_.push_back(datagram);
  sessions_.push_back(session);
  if (std::optional<std::vector<uint8_t>> reply = responder_(datagram, session)) {
    replies_.push_back(std::move(*reply));
  }
}

std::optional<std::vector<uint8_t>> FakeUdp4Service::TakeReply() {
  if (replies_.empty()) return std::nullopt;
  std::vector<uint8_t> reply = std::move(replies_.front());
  replies_.erase(replies_.begin());
  return reply;
}

void EFIAPI FakeUdp4Service::Recycle(EFI_EVENT, void* context) {
  ++static_cast<FakeUdp4Service*>(context)->recycled_;
}

EFI_STATUS EFIAPI FakeUdp4Service::CreateChild(EFI_SERVICE_BINDING_PROTOCOL* self,
                                               EFI_HANDLE* child_handle) {
  FakeUdp4Service& service = OwnerOf<FakeUdp4Service>(self);
  auto child = std::make_unique<CHILD>();
  child->service = &service;
  child->bound.protocol = {GetModeData, Configure, Groups, Routes, Transmit, Receive, Cancel, Poll};
  child->bound.owner = child.get();
  child->handle = service.firmware_.protocols().InstallPlatformProtocol(nullptr, kUdp4ProtocolGuid,
                                                                        &child->bound.protocol);
  *child_handle = child->handle;
  service.children_.push_back(std::move(child));
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI FakeUdp4Service::DestroyChild(EFI_SERVICE_BINDING_PROTOCOL* self,
                                                EFI_HANDLE child_handle) {
  FakeUdp4Service& service = OwnerOf<FakeUdp4Service>(self);
  for (auto it = service.children_.begin(); it != service.children_.end(); ++it) {
    if ((*it)->handle != child_handle) continue;
    if ((*it)->receive != nullptr) ReportViolation("UDP4 child destroyed with a receive posted");
    const EFI_STATUS status = service.firmware_.protocols().UninstallProtocolInterface(
        child_handle, &kUdp4ProtocolGuid, &(*it)->bound.protocol);
    if (EFI_ERROR(status)) {
      ReportViolation("UDP4 child destroyed while its protocol is still open");
      return status;
    }
    service.children_.erase(it);
    return EFI_SUCCESS;
  }
  return EFI_INVALID_PARAMETER;
}
