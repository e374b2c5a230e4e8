#include "tests/fake/fake_tcp4.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <utility>

#include "tests/fake/violation.h"

struct FakeTcp4Service::CHILD {
  FakeTcp4Service* service = nullptr;
  EFI_HANDLE handle = nullptr;
  BOUND_PROTOCOL<EFI_TCP4_PROTOCOL, CHILD> bound{};
  int socket = -1;
  bool configured = false;
  EFI_TCP4_CONNECTION_TOKEN* connect = nullptr;
  std::vector<EFI_TCP4_IO_TOKEN*> sent;
  EFI_TCP4_IO_TOKEN* receive = nullptr;
  EFI_TCP4_CLOSE_TOKEN* close = nullptr;

  void Complete(EFI_TCP4_COMPLETION_TOKEN& token, EFI_STATUS status) {
    token.status = status;
    service->firmware().BootServices()->signal_event(token.event);
  }
  void Drop() {
    if (socket >= 0) ::close(socket);
    socket = -1;
  }
  // Reads what has arrived into the posted receive; false when nothing came within a moment.
  bool TryReceive() {
    pollfd wait = {.fd = socket, .events = POLLIN, .revents = 0};
    if (::poll(&wait, 1, 1) <= 0) return false;
    EFI_TCP4_FRAGMENT_DATA& fragment = receive->packet.rx_data->fragment_table[0];
    const ssize_t got = ::recv(socket, fragment.fragment_buffer, fragment.fragment_length, 0);
    EFI_TCP4_IO_TOKEN* token = receive;
    receive = nullptr;
    if (got <= 0) {
      token->packet.rx_data->data_length = 0;
      Complete(token->completion_token, EFI_CONNECTION_FIN);
    } else {
      token->packet.rx_data->data_length = static_cast<uint32_t>(got);
      Complete(token->completion_token, EFI_SUCCESS);
    }
    return true;
  }
};

namespace {

using CHILD = FakeTcp4Service::CHILD;

CHILD& Child(EFI_TCP4_PROTOCOL* self) { return OwnerOf<CHILD>(self); }

EFI_STATUS EFIAPI GetModeData(EFI_TCP4_PROTOCOL*, EFI_TCP4_CONNECTION_STATE*, EFI_TCP4_CONFIG_DATA*,
                              EFI_IP4_MODE_DATA*, EFI_MANAGED_NETWORK_CONFIG_DATA*,
                              EFI_SIMPLE_NETWORK_MODE*) {
  return EFI_UNSUPPORTED;
}

EFI_STATUS EFIAPI Configure(EFI_TCP4_PROTOCOL* self, const EFI_TCP4_CONFIG_DATA* config);
EFI_STATUS EFIAPI Routes(EFI_TCP4_PROTOCOL* self, BOOLEAN, const EFI_IPv4_ADDRESS*,
                         const EFI_IPv4_ADDRESS*, const EFI_IPv4_ADDRESS*) {
  return Child(self).configured ? EFI_SUCCESS : EFI_NOT_STARTED;
}
EFI_STATUS EFIAPI Connect(EFI_TCP4_PROTOCOL* self, EFI_TCP4_CONNECTION_TOKEN* token);
EFI_STATUS EFIAPI Accept(EFI_TCP4_PROTOCOL*, EFI_TCP4_LISTEN_TOKEN*) { return EFI_UNSUPPORTED; }
EFI_STATUS EFIAPI Transmit(EFI_TCP4_PROTOCOL* self, EFI_TCP4_IO_TOKEN* token) {
  CHILD& child = Child(self);
  if (child.socket < 0) return EFI_NOT_STARTED;
  const EFI_TCP4_TRANSMIT_DATA& data = *token->packet.tx_data;
  for (uint32_t i = 0; i < data.fragment_count; ++i) {
    const EFI_TCP4_FRAGMENT_DATA& fragment = data.fragment_table[i];
    if (::send(child.socket, fragment.fragment_buffer, fragment.fragment_length, MSG_NOSIGNAL) !=
        static_cast<ssize_t>(fragment.fragment_length)) {
      return EFI_DEVICE_ERROR;
    }
  }
  child.sent.push_back(token);
  return EFI_SUCCESS;
}
EFI_STATUS EFIAPI Receive(EFI_TCP4_PROTOCOL* self, EFI_TCP4_IO_TOKEN* token) {
  CHILD& child = Child(self);
  if (child.socket < 0) return EFI_NOT_STARTED;
  if (child.receive != nullptr) {
    ReportViolation("TCP4 Receive while a receive is still posted");
    return EFI_ACCESS_DENIED;
  }
  child.receive = token;
  return EFI_SUCCESS;
}
EFI_STATUS EFIAPI Close(EFI_TCP4_PROTOCOL* self, EFI_TCP4_CLOSE_TOKEN* token) {
  CHILD& child = Child(self);
  if (child.socket < 0) return EFI_NOT_STARTED;
  child.close = token;
  return EFI_SUCCESS;
}
EFI_STATUS EFIAPI Cancel(EFI_TCP4_PROTOCOL* self, EFI_TCP4_COMPLETION_TOKEN* token) {
  CHILD& child = Child(self);
  if (child.receive != nullptr && (token == nullptr || token == &child.receive->completion_token)) {
    EFI_TCP4_IO_TOKEN* cancelled = child.receive;
    child.receive = nullptr;
    child.Complete(cancelled->completion_token, EFI_ABORTED);
    return EFI_SUCCESS;
  }
  return token == nullptr ? EFI_SUCCESS : EFI_NOT_FOUND;
}
EFI_STATUS EFIAPI Poll(EFI_TCP4_PROTOCOL* self) {
  CHILD& child = Child(self);
  bool progressed = false;
  if (child.connect != nullptr) {
    EFI_TCP4_CONNECTION_TOKEN* token = child.connect;
    child.connect = nullptr;
    child.Complete(token->completion_token,
                   child.socket >= 0 ? EFI_SUCCESS : EFI_CONNECTION_REFUSED);
    progressed = true;
  }
  for (EFI_TCP4_IO_TOKEN* token : std::exchange(child.sent, {})) {
    child.Complete(token->completion_token, EFI_SUCCESS);
    progressed = true;
  }
  if (child.receive != nullptr && child.TryReceive()) progressed = true;
  if (child.close != nullptr) {
    EFI_TCP4_CLOSE_TOKEN* token = child.close;
    child.close = nullptr;
    child.Drop();
    child.Complete(token->completion_token, EFI_SUCCESS);
    progressed = true;
  }
  if (!progressed) child.service->firmware().AdvanceTime(FakeTcp4Service::kIdlePollMilliseconds);
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI Configure(EFI_TCP4_PROTOCOL* self, const EFI_TCP4_CONFIG_DATA* config) {
  CHILD& child = Child(self);
  if (config == nullptr) {
    // A reset: the connection goes, pending tokens end.
    child.Drop();
    child.configured = false;
    child.connect = nullptr;
    child.receive = nullptr;
    child.sent.clear();
    child.close = nullptr;
    return EFI_SUCCESS;
  }
  if (child.configured) return EFI_ACCESS_DENIED;
  if (config->access_point.remote_port != 80 || config->access_point.active_flag == 0) {
    return EFI_INVALID_PARAMETER;
  }
  child.service->NoteConfigured(config->access_point.remote_address);
  child.configured = true;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI Connect(EFI_TCP4_PROTOCOL* self, EFI_TCP4_CONNECTION_TOKEN* token) {
  CHILD& child = Child(self);
  if (!child.configured) return EFI_NOT_STARTED;
  child.socket = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(child.service->Port());
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(child.socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
    child.Drop();
  } else {
    child.service->NoteConnection();
  }
  child.connect = token;
  return EFI_SUCCESS;
}

}  // namespace

FakeTcp4Service::FakeTcp4Service(FakeFirmware& firmware, uint16_t loopback_port)
    : firmware_(firmware), port_(loopback_port) {
  binding_.protocol = {CreateChild, DestroyChild};
  binding_.owner = this;
  handle_ = firmware_.protocols().InstallPlatformProtocol(nullptr, kTcp4ServiceBindingProtocolGuid,
                                                          &binding_.protocol);
}

FakeTcp4Service::~FakeTcp4Service() {
  for (auto& child : children_) child->Drop();
}

EFI_STATUS EFIAPI FakeTcp4Service::CreateChild(EFI_SERVICE_BINDING_PROTOCOL* self,
                                               EFI_HANDLE* child_handle) {
  FakeTcp4Service& service = OwnerOf<FakeTcp4Service>(self);
  if (child_handle == nullptr) return EFI_INVALID_PARAMETER;
  auto child = std::make_unique<CHILD>();
  child->service = &service;
  child->bound.protocol = {GetModeData, Configure, Routes, Connect, Accept,
                           Transmit,    Receive,   Close,  Cancel,  Poll};
  child->bound.owner = child.get();
  child->handle = service.firmware_.protocols().InstallPlatformProtocol(nullptr, kTcp4ProtocolGuid,
                                                                        &child->bound.protocol);
  *child_handle = child->handle;
  service.children_.push_back(std::move(child));
  ++service.children_made_;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI FakeTcp4Service::DestroyChild(EFI_SERVICE_BINDING_PROTOCOL* self,
                                                EFI_HANDLE child_handle) {
  FakeTcp4Service& service = OwnerOf<FakeTcp4Service>(self);
  for (auto it = service.children_.begin(); it != service.children_.end(); ++it) {
    if ((*it)->handle != child_handle) continue;
    const EFI_STATUS status = service.firmware_.protocols().UninstallProtocolInterface(
        child_handle, &kTcp4ProtocolGuid, &(*it)->bound.protocol);
    if (EFI_ERROR(status)) {
      ReportViolation("TCP4 child destroyed while its protocol is still open");
      return status;
    }
    (*it)->Drop();
    service.children_.erase(it);
    return EFI_SUCCESS;
  }
  return EFI_INVALID_PARAMETER;
}
