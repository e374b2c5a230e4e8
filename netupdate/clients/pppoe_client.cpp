#include "netupdate/clients/pppoe_client.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "browser/lib/firmware_services.h"
#include "browser/lib/pool.h"
#include "browser/lib/raised_tpl.h"
#include "browser/lib/secret_buffer.h"
#include "netupdate/clients/net_debug.h"
#include "netupdate/clients/pppoe_connection.h"
#include "netupdate/clients/service_child.h"
#include "netupdate/clients/service_handles.h"
#include "netupdate/clients/time_seed.h"
#include "netupdate/update_settings.h"
#include "platform/hardware.h"
#include "uefi/ip4.h"
#include "uefi/managed_network.h"
#include "uefi/service_binding.h"
#include "uefi/system_table.h"

namespace {

constexpr uint64_t kTimerPeriod100ns = 5'000'000;
constexpr uint16_t kLcpRequestLength = 14;
// The poll's short pause: port reads that take about a microsecond each.
constexpr uint16_t kDelayPort = 0xEB;
constexpr int kDelayReads = 10;

struct TRANSMIT {
  EFI_MANAGED_NETWORK_COMPLETION_TOKEN token;
  EFI_MANAGED_NETWORK_TRANSMIT_DATA data;
  uint8_t frame[kEthernetFrameLimit];
};

class CMnpSender final : public IFrameSender {
 public:
  EFI_MANAGED_NETWORK_PROTOCOL* mnp = nullptr;
  uint32_t media_header_size = kEthernetHeaderBytes;
  void PPPOE_Send_Frame(ByteSpan frame, bool secret) override;

 private:
  static void EFIAPI Sent(EFI_EVENT event, void* context);
};

}  // namespace

struct PPPOE_SERVICE {
  EFI_HANDLE image_handle = nullptr;
  EFI_HANDLE controller = nullptr;
  SERVICE_CHILD mnp_child = {};
  SERVICE_CHILD ip_child = {};
  EFI_MANAGED_NETWORK_PROTOCOL* mnp = nullptr;
  EFI_SIMPLE_NETWORK_MODE snp_mode = {};
  uint16_t filter = 0;
  PPPOE_CONFIG* config = nullptr;
  CMnpSender sender;
  CPppoeConnection* connection = nullptr;
  EFI_EVENT timer = nullptr;
  volatile uint64_t now_ms = 0;
  EFI_MANAGED_NETWORK_COMPLETION_TOKEN receive = {};
  bool receiving = false;
  uint8_t frame[kEthernetFrameLimit] = {};
};

namespace {

void CMnpSender::PPPOE_Send_Frame(ByteSpan frame, bool) {
  auto* transmit = static_cast<TRANSMIT*>(AllocZeroedBuffer(sizeof(TRANSMIT)));
  if (transmit == nullptr || frame.size() > sizeof(transmit->frame) || mnp == nullptr) {
    NetDebugPrint(kNetDebugError, u"EFI OUT OF RESOURCES1\n");
    FreePoolBuffer(transmit);
    return;
  }
  if (EFI_ERROR(gBootServices->create_event(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, Sent, transmit,
                                            &transmit->token.event))) {
    NetDebugPrint(kNetDebugError, u"Create Event Fail\n");
    FreePoolBuffer(transmit);
    return;
  }
  std::memcpy(transmit->frame, frame.data(), frame.size());
  // The frame carries its own header: no addresses are given.
  transmit->data.protocol_type = 0;
  transmit->data.header_length = static_cast<uint16_t>(media_header_size);
  transmit->data.data_length = static_cast<uint32_t>(frame.size() - media_header_size);
  transmit->data.fragment_count = 1;
  transmit->data.fragment_table[0] = {static_cast<uint32_t>(frame.size()), transmit->frame};
  transmit->token.packet.tx_data = &transmit->data;
  if (EFI_ERROR(mnp->transmit(mnp, &transmit->token))) {
    NetDebugPrint(kNetDebugError, u"Mnp Transmit Fail\n");
    gBootServices->close_event(transmit->token.event);
    WipeMemory(transmit, sizeof(TRANSMIT));
    FreePoolBuffer(transmit);
  }
}

void EFIAPI CMnpSender::Sent(EFI_EVENT event, void* context) {
  gBootServices->close_event(event);
  // Some frames carried the account; none is kept.
  WipeMemory(context, sizeof(TRANSMIT));
  FreePoolBuffer(context);
}

EFI_STATUS ConfigureMnpFilter(PPPOE_SERVICE& service, uint16_t ether_type) {
  EFI_MANAGED_NETWORK_CONFIG_DATA config = {};
  config.protocol_type_filter = ether_type;
  config.enable_unicast_receive = 1;
  config.enable_broadcast_receive = 1;
  config.flush_queues_on_reset = 1;
  const EFI_STATUS status = service.mnp->configure(service.mnp, &config);
  if (!EFI_ERROR(status)) service.filter = ether_type;
  return status;
}

void EFIAPI PppoeDiscoveryTimer(EFI_EVENT, void* context) {
  auto& service = *static_cast<PPPOE_SERVICE*>(context);
  service.now_ms = service.now_ms + kPppoeTickMs;
  service.connection->Tick(service.now_ms);
}

EFI_STATUS PostReceive(PPPOE_SERVICE& service) {
  service.receive.status = EFI_NOT_READY;
  service.receive.packet.rx_data = nullptr;
  const EFI_STATUS status = service.mnp->receive(service.mnp, &service.receive);
  service.receiving = !EFI_ERROR(status);
  return status;
}

void EFIAPI Receive_PPPOE_Frame(EFI_EVENT, void* context) {
  auto& service = *static_cast<PPPOE_SERVICE*>(context);
  service.receiving = false;
  EFI_MANAGED_NETWORK_RECEIVE_DATA* data = service.receive.packet.rx_data;
  if (EFI_ERROR(service.receive.status) || data == nullptr) {
    NetDebugPrint(kNetDebugError, u"Mnp error, Status=%r.\n", service.receive.status);
    return;
  }
  // The frame as it stood on the wire, only from bytes that the receive data holds.
  const size_t size = size_t{data->header_length} + data->data_length;
  if (data->media_header != nullptr && data->header_length == kEthernetHeaderBytes &&
      size <= sizeof(service.frame)) {
    std::memcpy(service.frame, data->media_header, data->header_length);
    std::memcpy(service.frame + data->header_length, data->packet_data, data->data_length);
    service.connection->Input(ByteSpan(service.frame, size), service.now_ms);
  }
  gBootServices->signal_event(data->recycle_event);
  if (service.connection->State() == PPPOE_STATE::kSession &&
      service.filter != kEtherTypePppoeSession) {
    const EFI_STATUS status = ConfigureMnpFilter(service, kEtherTypePppoeSession);
    if (EFI_ERROR(status))
      NetDebugPrint(kNetDebugError, u"Mnp Configuration Data Fail = %r\n", status);
  }
  PostReceive(service);
}

void FreeService(PPPOE_SERVICE* service) {
  if (service == nullptr) return;
  if (service->timer != nullptr) {
    gBootServices->set_timer(service->timer, TimerCancel, 0);
    gBootServices->close_event(service->timer);
  }
  if (service->mnp != nullptr) {
    service->mnp->cancel(service->mnp, nullptr);
    service->mnp->configure(service->mnp, nullptr);
  }
  if (service->receive.event != nullptr) gBootServices->close_event(service->receive.event);
  for (SERVICE_CHILD* child : {&service->mnp_child, &service->ip_child}) {
    const EFI_GUID& protocol =
        child == &service->mnp_child ? kManagedNetworkProtocolGuid : kIp4ProtocolGuid;
    if (child->protocol != nullptr) {
      gBootServices->close_protocol(child->child_handle, &protocol, service->image_handle,
                                    child->child_handle);
    }
    if (child->child_handle != nullptr) {
      child->service_binding->destroy_child(child->service_binding, child->child_handle);
    }
  }
  if (service->config != nullptr) {
    WipeMemory(service->config->password, sizeof(service->config->password));
  }
  delete service->connection;
  service->~PPPOE_SERVICE();
  FreePoolBuffer(service);
}

constexpr SERVICE_CHILD_TRACE kMnpTrace = {
    u"Locate Mnp Service Binding\n", u"Locate Mnp Service Binding Fail\n",
    u"Create Mnp Child Handle\n",    u"Create Mnp Child Fail\n",
    u"Open Mnp Protocol\n",          u"Open Mnp Protocol Fail= %r\n"};
constexpr SERVICE_CHILD_TRACE kIpTrace = {u"Locate Ip Service Binding Protocol\n",
                                          u"Locate Ip Service Binding Protocol Fail\n",
                                          u"Create Ip Child Handle\n",
                                          u"Create Ip Child Handle Fail\n",
                                          u"Open Ip Protocol\n",
                                          u"Open Ip Protocol Fail= %r\n"};

EFI_STATUS EFIAPI DeviceHandle(PPPOE_CLIENT_PROTOCOL*, UINTN* count, EFI_HANDLE** handles) {
  return LocateServiceHandles(kManagedNetworkServiceBindingProtocolGuid,
                              u"Error: Locate Handle Buffer = %r\n", count, handles);
}

void CompleteConfig(PPPOE_CONFIG& config) {
  const char* service_name = gNetUpdateSettings.pppoe_service_name;
  config.service_name = reinterpret_cast<const uint8_t*>(service_name);
  config.service_name_length = static_cast<uint32_t>(strlen(service_name));
  config.lcp_request_length = kLcpRequestLength;
  config.mru = kPppoeMru;
  config.mru_option = 1;
  config.accm_option = 0;
  config.login_name[kPppoeTextBytes - 1] = 0;
  config.password[kPppoeTextBytes - 1] = 0;
  config.login_name_length = static_cast<uint8_t>(strnlen(config.login_name, kPppoeTextBytes));
  config.password_length = static_cast<uint8_t>(strnlen(config.password, kPppoeTextBytes));
}

EFI_STATUS InitEnvironment(PPPOE_SERVICE& service) {
  EFI_STATUS status = OpenServiceChild(
      service.controller, kManagedNetworkServiceBindingProtocolGuid, kManagedNetworkProtocolGuid,
      service.image_handle, kMnpTrace, &service.mnp_child);
  if (EFI_ERROR(status)) return status;
  service.mnp = static_cast<EFI_MANAGED_NETWORK_PROTOCOL*>(service.mnp_child.protocol);
  status = OpenServiceChild(service.controller, kIp4ServiceBindingProtocolGuid, kIp4ProtocolGuid,
                            service.image_handle, kIpTrace, &service.ip_child);
  if (EFI_ERROR(status)) return status;
  NetDebugPrint(kNetDebugInfo, u"Include Mnp Configuration Table\n");
  status = ConfigureMnpFilter(service, kEtherTypePppoeDiscovery);
  if (EFI_ERROR(status)) {
    NetDebugPrint(kNetDebugError, u"Include Mnp Configuration Table Fail = %r\n", status);
    return status;
  }
  status = service.mnp->get_mode_data(service.mnp, nullptr, &service.snp_mode);
  if (EFI_ERROR(status)) {
    NetDebugPrint(kNetDebugError, u"Get Underlayer Mode(SnpMode) Fail = %r\n", status);
  }
  service.sender.mnp = service.mnp;
  service.sender.media_header_size = service.snp_mode.media_header_size;
  return status;
}

EFI_STATUS EFIAPI PPPOEInit(PPPOE_CLIENT_PROTOCOL* self, EFI_HANDLE controller, PPPOE_SERVICE** out,
                            PPPOE_CONFIG* config) {
  NetDebugPrint(kNetDebugInfo, u"PPPOE Start\n");
  if (controller == nullptr) return EFI_ABORTED;
  if (out == nullptr || config == nullptr) return EFI_INVALID_PARAMETER;
  NetDebugPrint(kNetDebugInfo, u"PPPOE Environment Init\n");
  void* memory = AllocZeroedBuffer(sizeof(PPPOE_SERVICE));
  if (memory == nullptr) {
    NetDebugPrint(kNetDebugError, u"EFI OUT OF RESOURCES\n");
    return EFI_OUT_OF_RESOURCES;
  }
  auto* service = new (memory) PPPOE_SERVICE();
  service->image_handle =
      self != nullptr && self->image_handle != nullptr ? self->image_handle : gImageHandle;
  service->controller = controller;
  service->config = config;
  EFI_STATUS status = InitEnvironment(*service);
  if (EFI_ERROR(status)) {
    NetDebugPrint(kNetDebugError, u"PPPOE Environment Init Fail = %r\n", status);
    FreeService(service);
    return status;
  }
  NetDebugPrint(kNetDebugInfo, u"Init PPPOE Configuratrion Table\n");
  CompleteConfig(*config);
  MAC_ADDRESS own{};
  std::copy_n(service->snp_mode.current_address.addr, kMacBytes, own.begin());
  const PPPOE_SETTINGS settings = {
      .own_address = own,
      .service_name = ByteSpan(config->service_name, config->service_name_length),
      .ppp = {.mru = config->mru,
              .mru_option = config->mru_option != 0,
              .seed = GetTimeSeed,
              .name = ByteSpan(reinterpret_cast<const uint8_t*>(config->login_name),
                               config->login_name_length),
              .password = ByteSpan(reinterpret_cast<const uint8_t*>(config->password),
                                   config->password_length)}};
  service->connection = new (std::nothrow) CPppoeConnection(service->sender, settings);
  // The connection keeps its own copy of the account.
  WipeMemory(config->password, sizeof(config->password));
  if (service->connection == nullptr) {
    NetDebugPrint(kNetDebugError, u"EFI OUT OF RESOURCES\n");
    FreeService(service);
    return EFI_OUT_OF_RESOURCES;
  }
  NetDebugPrint(kNetDebugInfo, u"Init Event Start\n");
  status = gBootServices->create_event(EVT_TIMER | EVT_NOTIFY_SIGNAL, TPL_CALLBACK,
                                       PppoeDiscoveryTimer, service, &service->timer);
  if (!EFI_ERROR(status)) {
    status = gBootServices->set_timer(service->timer, TimerPeriodic, kTimerPeriod100ns);
  }
  if (!EFI_ERROR(status)) {
    status = gBootServices->create_event(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, Receive_PPPOE_Frame,
                                         service, &service->receive.event);
  }
  if (EFI_ERROR(status)) {
    NetDebugPrint(kNetDebugError, u"Init create Callback event = %r\n", status);
    FreeService(service);
    return status;
  }
  NetDebugPrint(kNetDebugInfo, u"PPPOE Environment Success\n");
  *out = service;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI Discovery(PPPOE_CLIENT_PROTOCOL*, PPPOE_SERVICE* service) {
  if (service == nullptr) return EFI_INVALID_PARAMETER;
  EFI_STATUS result = EFI_SUCCESS;
  {
    RaisedTpl raised(TPL_CALLBACK);
    service->connection->StartDiscovery();
    NetDebugPrint(kNetDebugInfo, u"PPPOE Pre Receive\n");
    if (service->receiving) {
      NetDebugPrint(kNetDebugError, u"EFI ALREADY STARTED\n");
      result = EFI_ALREADY_STARTED;
    } else {
      const EFI_STATUS status = PostReceive(*service);
      if (EFI_ERROR(status)) return status;
    }
  }
  // The timer's discovery retries end this wait: at most six PADIs and six PADRs.
  while (service->connection->State() != PPPOE_STATE::kSession) {
    if (service->connection->Result() == PPPOE_RESULT::kDiscoveryFailed) {
      NetDebugPrint(kNetDebugError, u"Discovery fail\n");
      return EFI_UNSUPPORTED;
    }
    service->mnp->poll(service->mnp);
  }
  return result;
}

EFI_STATUS Init_MnpConfig(PPPOE_SERVICE& service) {
  VornPppoeData* record = nullptr;
  EFI_STATUS status = gBootServices->locate_protocol(&kVornPppoeDataGuid, nullptr,
                                                     reinterpret_cast<void**>(&record));
  if (EFI_ERROR(status) || record == nullptr) {
    record = static_cast<VornPppoeData*>(AllocZeroedBuffer(sizeof(VornPppoeData)));
    if (record == nullptr) return EFI_OUT_OF_RESOURCES;
    EFI_HANDLE handle = service.image_handle;
    status = gBootServices->install_protocol_interface(&handle, &kVornPppoeDataGuid,
                                                       EFI_NATIVE_INTERFACE, record);
    NetDebugPrint(kNetDebugInfo, u"VornPppoeData InstallProtocolInterface Status=%r\n", status);
    if (EFI_ERROR(status)) {
      FreePoolBuffer(record);
      return status;
    }
  }
  const CPppoeConnection& connection = *service.connection;
  const PPPOE_ADDRESS& address = connection.Address();
  std::copy(address.own.begin(), address.own.end(), record->client_address);
  std::copy(address.server.begin(), address.server.end(), record->server_address);
  record->ether_type = kEtherTypePppoeSession;
  record->version_type = kPppoeVersionType;
  record->code = kPppoeSessionData;
  record->session_id[0] = static_cast<uint8_t>(address.session_id >> 8);
  record->session_id[1] = static_cast<uint8_t>(address.session_id);
  record->ppp_protocol = kPppIpv4;
  record->valid = 1;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI Session(PPPOE_CLIENT_PROTOCOL*, PPPOE_SERVICE* service, uint8_t* address,
                          uint8_t* dns) {
  NetDebugPrint(kNetDebugInfo, u"PPPOE Session Phase start\n");
  if (service == nullptr || service->connection->State() != PPPOE_STATE::kSession) {
    return EFI_NOT_READY;
  }
  const CPppoeConnection& connection = *service->connection;
  const uint64_t limit_ms = service->now_ms + kPppoeSessionLimitMs;
  // Only lasting outcomes end the wait: an open link, a failure, a PADT, or the limit.
  while (!connection.LinkOpened() && connection.Result() == PPPOE_RESULT::kNone &&
         connection.State() == PPPOE_STATE::kSession && service->now_ms < limit_ms) {
    service->mnp->poll(service->mnp);
    for (int i = 0; i < kDelayReads; ++i) (void)PortRead8(kDelayPort);
  }
  RaisedTpl raised(TPL_CALLBACK);
  switch (connection.Result()) {
    case PPPOE_RESULT::kPapFailed:
      NetDebugPrint(kNetDebugError, u"PAP_FAIL\n");
      return EFI_INVALID_PARAMETER;
    case PPPOE_RESULT::kChapFailed:
      NetDebugPrint(kNetDebugError, u"CHAP_FAIL\n");
      return EFI_INVALID_PARAMETER;
    case PPPOE_RESULT::kIpcpFailed:
      NetDebugPrint(kNetDebugError, u"IPCP_FAIL\n");
      return EFI_UNSUPPORTED;
    default:
      break;
  }
  if (!connection.LinkOpened()) {
    NetDebugPrint(kNetDebugError, u"LCP_FAIL\n");
    return EFI_UNSUPPORTED;
  }
  if (address != nullptr) std::copy_n(connection.Link().Ipcp().LocalAddress().begin(), 4, address);
  if (dns != nullptr) std::copy_n(connection.Link().Ipcp().PrimaryDns().begin(), 4, dns);
  NetDebugPrint(kNetDebugInfo, u"!!PPP Connect IpConfig!!\n");
  const EFI_STATUS status = Init_MnpConfig(*service);
  if (EFI_ERROR(status)) NetDebugPrint(kNetDebugError, u"Init_MnpConfig = %r\n", status);
  return status;
}

EFI_STATUS EFIAPI PPPOE_Stop(PPPOE_CLIENT_PROTOCOL*, PPPOE_SERVICE* service) {
  NetDebugPrint(kNetDebugInfo, u"PPPOE_Stop start\n");
  if (service == nullptr) return EFI_INVALID_PARAMETER;
  VornPppoeData* record = nullptr;
  if (!EFI_ERROR(gBootServices->locate_protocol(&kVornPppoeDataGuid, nullptr,
                                                reinterpret_cast<void**>(&record))) &&
      record != nullptr) {
    record->valid = 0;
  }
  EFI_STATUS status;
  {
    RaisedTpl raised(TPL_CALLBACK);
    status = ConfigureMnpFilter(*service, kEtherTypePppoeDiscovery);
    if (EFI_ERROR(status)) NetDebugPrint(kNetDebugError, u"Change Discovery Mode = %r\n", status);
    NetDebugPrint(kNetDebugInfo, u"PPPOE Stop\n");
    service->connection->PPPOETerminate();
  }
  FreeService(service);
  return status;
}

}  // namespace

PPPOE_CLIENT_PROTOCOL gPppoeClientProtocol = {
    .image_handle = nullptr,
    .client_handle = nullptr,
    .device_handle = DeviceHandle,
    .pppoe_init = PPPOEInit,
    .discovery = Discovery,
    .session = Session,
    .pppoe_stop = PPPOE_Stop,
};
