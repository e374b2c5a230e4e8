#include "netupdate/clients/dns_client.h"

#include <new>
#include <string_view>

#include "browser/lib/firmware_services.h"
#include "browser/lib/pool.h"
#include "netupdate/clients/net_debug.h"
#include "netupdate/clients/net_event.h"
#include "netupdate/clients/service_child.h"
#include "netupdate/clients/service_handles.h"
#include "netupdate/clients/time_seed.h"
#include "netupdate/update_settings.h"
#include "uefi/service_binding.h"

struct Udp4pack {
  EFI_HANDLE device_handle = nullptr;
  EFI_SERVICE_BINDING_PROTOCOL* service_binding = nullptr;
  EFI_HANDLE child_handle = nullptr;
  EFI_UDP4_PROTOCOL* udp4 = nullptr;

  EFI_UDP4_COMPLETION_TOKEN transmit_token = {};
  EFI_UDP4_TRANSMIT_DATA transmit_data = {};
  EFI_UDP4_SESSION_DATA session_data = {};
  EFI_UDP4_COMPLETION_TOKEN receive_token = {};
  CCompletionFlag transmitted;
  CCompletionFlag received;
  CNetTimer limit;

  uint8_t query[kDnsQueryLimit] = {};
  size_t query_size = 0;
  uint8_t reply[kDnsReplyLimit] = {};
  EFI_IPv4_ADDRESS station_address = {};
  EFI_IPv4_ADDRESS subnet_mask = {};
  EFI_IPv4_ADDRESS remote_address = {};
  uint16_t remote_port = kDnsPort;
};

namespace {

constexpr uint8_t kDnsTimeToLive = 64;

EFI_STATUS EFIAPI DNSDeviceHandle(DNS_CLIENT_PROTOCOL*, UINTN* count, EFI_HANDLE** handles) {
  return LocateServiceHandles(kUdp4ServiceBindingProtocolGuid, u"DNS : Locate Handle Buffer = %r\n",
                              count, handles);
}

void ReleaseChild(Udp4pack& udp, EFI_HANDLE image_handle) {
  if (udp.udp4 != nullptr) {
    udp.udp4->cancel(udp.udp4, nullptr);
    udp.udp4->configure(udp.udp4, nullptr);
    NetDebugPrint(kNetDebugInfo, u"Debug: Close UDP4 Protocol\n");
    const EFI_STATUS status = gBootServices->close_protocol(udp.child_handle, &kUdp4ProtocolGuid,
                                                            image_handle, udp.child_handle);
    if (EFI_ERROR(status))
      NetDebugPrint(kNetDebugError, u"gBS->CloseProtocol(Udp4) = %r\n", status);
    udp.udp4 = nullptr;
  }
  if (udp.child_handle != nullptr) {
    NetDebugPrint(kNetDebugInfo, u"Debug: Destroy child\n");
    const EFI_STATUS status =
        udp.service_binding->destroy_child(udp.service_binding, udp.child_handle);
    if (EFI_ERROR(status)) NetDebugPrint(kNetDebugError, u"UdpSb->DestroyChild() = %r\n", status);
    udp.child_handle = nullptr;
  }
}

EFI_STATUS EFIAPI DNSInit(DNS_CLIENT_PROTOCOL* self, DNS_SESSION** session,
                          EFI_IPv4_ADDRESS subnet_mask) {
  if (session == nullptr) return EFI_INVALID_PARAMETER;
  NetDebugPrint(kNetDebugInfo, u"DNS Init Start\n");
  auto* created = static_cast<DNS_SESSION*>(AllocZeroedBuffer(sizeof(DNS_SESSION)));
  if (created == nullptr) {
    NetDebugPrint(kNetDebugError, u"Allocate memory fail\n");
    return EFI_OUT_OF_RESOURCES;
  }
  created->udp = new (std::nothrow) Udp4pack();
  created->config =
      static_cast<EFI_UDP4_CONFIG_DATA*>(AllocZeroedBuffer(sizeof(EFI_UDP4_CONFIG_DATA)));
  if (created->udp == nullptr || created->config == nullptr) {
    FreeDnsSession(&created);
    return EFI_OUT_OF_RESOURCES;
  }
  created->udp->station_address = gStationIp;
  created->udp->subnet_mask = subnet_mask;
  created->udp->remote_address = gDnsServerIp;
  if (self != nullptr) {
    created->image_handle = self->image_handle;
    created->client_handle = self->client_handle;
  }
  if (created->image_handle == nullptr) created->image_handle = gImageHandle;
  *session = created;
  return EFI_SUCCESS;
}

constexpr SERVICE_CHILD_TRACE kUdpChildTrace = {u"Locate Udp4 Binding Protocol\n",
                                                u"Locate Udp4 Binding Protocol Fail\n",
                                                u"Create Udp Instance\n",
                                                u"Create Udp Instance Fail\n",
                                                u"Open Udp Protocol\n",
                                                u"Open Udp Protocol Fail Status = %r\n"};

EFI_STATUS OpenChild(Udp4pack& udp, EFI_HANDLE image_handle) {
  SERVICE_CHILD child = {};
  const EFI_STATUS status =
      OpenServiceChild(udp.device_handle, kUdp4ServiceBindingProtocolGuid, kUdp4ProtocolGuid,
                       image_handle, kUdpChildTrace, &child);
  udp.service_binding = child.service_binding;
  udp.child_handle = child.child_handle;
  udp.udp4 = static_cast<EFI_UDP4_PROTOCOL*>(child.protocol);
  return status;
}

EFI_STATUS InitializeInstanceData(Udp4pack& udp) {
  NetDebugPrint(kNetDebugInfo, u"Initialize UDP4 Instance Data\n");
  EFI_STATUS status = udp.transmitted.Create();
  if (EFI_ERROR(status)) {
    NetDebugPrint(kNetDebugError, u"CreateEvent TransmitCallback error, Status = %r\n", status);
    return status;
  }
  status = udp.received.Create();
  if (EFI_ERROR(status)) {
    NetDebugPrint(kNetDebugError, u"CreateEvent ReceiveCallback error, Status = %r\n", status);
    return status;
  }
  udp.transmit_token.event = udp.transmitted.Event();
  udp.transmit_token.packet.tx_data = &udp.transmit_data;
  udp.receive_token.event = udp.received.Event();
  udp.receive_token.status = EFI_NOT_READY;
  return EFI_SUCCESS;
}

EFI_STATUS ConfigureInstance(Udp4pack& udp, EFI_UDP4_CONFIG_DATA& config) {
  NetDebugPrint(kNetDebugInfo, u"Configure UDP4 Instance\n");
  config = {};
  config.accept_broadcast = 1;
  config.allow_duplicate_port = 1;
  config.time_to_live = kDnsTimeToLive;
  config.station_address = udp.station_address;
  config.subnet_mask = udp.subnet_mask;
  config.remote_address = udp.remote_address;
  config.remote_port = udp.remote_port;
  const uint8_t* mask = udp.subnet_mask.addr;
  NetDebugPrint(kNetDebugInfo, u"SubnetMask = %d.%d.%d.%d \n", mask[0], mask[1], mask[2], mask[3]);
  const EFI_STATUS status = udp.udp4->configure(udp.udp4, &config);
  if (EFI_ERROR(status)) {
    NetDebugPrint(kNetDebugError, u"UDP Configure Fail\n");
    return status;
  }
  udp.session_data.source_address = udp.station_address;
  udp.session_data.destination_address = udp.remote_address;
  udp.session_data.destination_port = udp.remote_port;
  return EFI_SUCCESS;
}

EFI_STATUS ReadStationPort(Udp4pack& udp) {
  EFI_UDP4_CONFIG_DATA in_use{};
  const EFI_STATUS status = udp.udp4->get_mode_data(udp.udp4, &in_use, nullptr, nullptr, nullptr);
  if (EFI_ERROR(status)) return status;
  udp.session_data.source_port = in_use.station_port;
  NetDebugPrint(kNetDebugInfo, u"DNSptr->Udp4CfgData->StationPort=%d\n", in_use.station_port);
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI DNSConnect(DNS_CLIENT_PROTOCOL*, EFI_HANDLE device_handle,
                             NET_ADDRESS_INFO* routes, DNS_SESSION* session) {
  if (device_handle == nullptr) return EFI_ABORTED;
  if (session == nullptr || session->udp == nullptr) return EFI_INVALID_PARAMETER;
  NetDebugPrint(kNetDebugInfo, u"DNS Connect start\n");
  Udp4pack& udp = *session->udp;
  ReleaseChild(udp, session->image_handle);
  session->routes = routes;
  udp.device_handle = device_handle;
  NetDebugPrint(kNetDebugInfo, u"DeviceHandle=%x\n", reinterpret_cast<UINTN>(device_handle));

  EFI_STATUS status = OpenChild(udp, session->image_handle);
  if (EFI_ERROR(status)) NetDebugPrint(kNetDebugError, u"Open Udp4 Protocol Fail\n");
  if (!EFI_ERROR(status)) {
    status = InitializeInstanceData(udp);
    if (EFI_ERROR(status)) NetDebugPrint(kNetDebugError, u"Initialize UDP4 Instance Data Fail\n");
  }
  if (!EFI_ERROR(status)) {
    status = ConfigureInstance(udp, *session->config);
    if (EFI_ERROR(status)) NetDebugPrint(kNetDebugError, u"Configure UDP4 Instance Fail\n");
  }
  if (!EFI_ERROR(status)) {
    status =
        AddGatewayRoutes(udp.udp4, routes, u"DNS Route\n", u"Udp Add Route Fail, Status = %r\n");
    if (EFI_ERROR(status)) NetDebugPrint(kNetDebugError, u"DNS add route table fail\n");
  }
  if (!EFI_ERROR(status)) status = ReadStationPort(udp);
  if (EFI_ERROR(status)) ReleaseChild(udp, session->image_handle);
  return status;
}

// Polls until `flag` is raised or ten seconds pass.
EFI_STATUS WaitTenSeconds(Udp4pack& udp, CCompletionFlag& flag) {
  EFI_STATUS status = udp.limit.Start(kDnsWaitLimitMs);
  if (EFI_ERROR(status)) {
    NetDebugPrint(kNetDebugError, u"Create Time Event fail = %r\n", status);
    return status;
  }
  status = PollUntilSet(flag, udp.limit, [&udp] { udp.udp4->poll(udp.udp4); });
  udp.limit.Stop();
  if (!EFI_ERROR(status)) flag.Clear();
  return status;
}

EFI_STATUS DNSTransmit(Udp4pack& udp) {
  NetDebugPrint(kNetDebugInfo, u"Udp4Pack->TxData.DataLength = %d\n", udp.query_size);
  udp.transmit_data = {};
  udp.transmit_data.udp_session_data = &udp.session_data;
  udp.transmit_data.data_length = static_cast<uint32_t>(udp.query_size);
  udp.transmit_data.fragment_count = 1;
  udp.transmit_data.fragment_table[0].fragment_length = static_cast<uint32_t>(udp.query_size);
  udp.transmit_data.fragment_table[0].fragment_buffer = udp.query;
  udp.transmitted.Clear();
  udp.transmit_token.status = EFI_NOT_READY;
  EFI_STATUS status = udp.udp4->transmit(udp.udp4, &udp.transmit_token);
  if (EFI_ERROR(status)) return status;
  status = WaitTenSeconds(udp, udp.transmitted);
  if (status == EFI_TIMEOUT) {
    udp.udp4->cancel(udp.udp4, &udp.transmit_token);
    return status;
  }
  if (EFI_ERROR(status)) return status;
  NetDebugPrint(kNetDebugInfo, u"Udp4Pack->TxFlag set\n");
  return udp.transmit_token.status;
}

// Copies the received datagram into the reply buffer, recycles it, and returns its size; none
// for a datagram that does not fit.
std::optional<size_t> TakeDatagram(Udp4pack& udp) {
  EFI_UDP4_RECEIVE_DATA* data = udp.receive_token.packet.rx_data;
  if (data == nullptr) return std::nullopt;
  size_t size = 0;
  bool fits = data->data_length <= kDnsReplyLimit;
  for (uint32_t i = 0; fits && i < data->fragment_count; ++i) {
    const EFI_UDP4_FRAGMENT_DATA& fragment = data->fragment_table[i];
    if (fragment.fragment_length > kDnsReplyLimit - size) {
      fits = false;
      break;
    }
    const auto* bytes = static_cast<const uint8_t*>(fragment.fragment_buffer);
    for (uint32_t b = 0; b < fragment.fragment_length; ++b) udp.reply[size + b] = bytes[b];
    size += fragment.fragment_length;
  }
  gBootServices->signal_event(data->recycle_signal);
  udp.receive_token.packet.rx_data = nullptr;
  if (!fits) return std::nullopt;
  return size;
}

EFI_STATUS UDPReceive(Udp4pack& udp, size_t* size) {
  NetDebugPrint(kNetDebugInfo, u"UDPReceive()\n");
  udp.received.Clear();
  udp.receive_token.status = EFI_NOT_READY;
  udp.receive_token.packet.rx_data = nullptr;
  EFI_STATUS status = udp.udp4->receive(udp.udp4, &udp.receive_token);
  if (EFI_ERROR(status)) {
    NetDebugPrint(kNetDebugError, u"DNSReceive failed: %r\n", status);
    return status;
  }
  status = WaitTenSeconds(udp, udp.received);
  if (status == EFI_TIMEOUT) {
    // Nothing may stay posted into buffers that the next query reuses.
    udp.udp4->cancel(udp.udp4, &udp.receive_token);
    return status;
  }
  if (EFI_ERROR(status)) return status;
  NetDebugPrint(kNetDebugInfo, u"UDP DEBUG: Rx Flag is set\n");
  if (EFI_ERROR(udp.receive_token.status)) {
    NetDebugPrint(kNetDebugError, u"Fail x\n");
    return udp.receive_token.status;
  }
  const std::optional<size_t> taken = TakeDatagram(udp);
  if (!taken) return EFI_BUFFER_TOO_SMALL;
  *size = *taken;
  NetDebugPrint(kNetDebugInfo, u"RxData size = %d\n", *size);
  return EFI_SUCCESS;
}

EFI_STATUS Resolve(DNS_SESSION* session, std::string_view name) {
  if (session == nullptr || session->udp == nullptr || session->udp->udp4 == nullptr) {
    return EFI_NOT_STARTED;
  }
  Udp4pack& udp = *session->udp;
  session->transaction_id = static_cast<uint16_t>(GetTimeSeed());
  NetDebugPrint(kNetDebugInfo, u"DNS_GetIPbyName TransactionID = %X\n", session->transaction_id);
  const std::optional<size_t> query_size =
      BuildDnsQuery(session->transaction_id, name, MutableByteSpan(udp.query));
  if (!query_size) {
    NetDebugPrint(kNetDebugError, u"DNS name refused: empty, or a label or the query too long\n");
    return EFI_INVALID_PARAMETER;
  }
  udp.query_size = *query_size;
  EFI_STATUS status = DNSTransmit(udp);
  if (EFI_ERROR(status)) {
    NetDebugPrint(kNetDebugError, u"DNSTransmit Fail\n");
    return status;
  }
  NetDebugPrint(kNetDebugInfo, u"DNS Receive\n");
  size_t reply_size = 0;
  status = UDPReceive(udp, &reply_size);
  if (EFI_ERROR(status)) {
    NetDebugPrint(kNetDebugError, u"DNS Receive Fail: %r\n", status);
    return status;
  }
  const DNS_ANSWER answer =
      CheckDnsReply(ByteSpan(udp.query, udp.query_size), ByteSpan(udp.reply, reply_size));
  if (answer.refusal != DNS_REFUSAL::kNone) {
    NetDebugPrint(kNetDebugError, DnsRefusalText(answer.refusal));
    return kDnsReplyUnusable;
  }
  gRemoteIp = answer.address;
  const uint8_t* ip = gRemoteIp.addr;
  NetDebugPrint(kNetDebugInfo, u"RemoteIP = %d.%d.%d.%d\n", ip[0], ip[1], ip[2], ip[3]);
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI GetIPbyName(DNS_CLIENT_PROTOCOL*, DNS_SESSION* session, const char* host_name) {
  if (host_name == nullptr) return EFI_INVALID_PARAMETER;
  return Resolve(session, host_name);
}

EFI_STATUS EFIAPI GetIdxIPbyName(DNS_CLIENT_PROTOCOL*, DNS_SESSION* session) {
  return Resolve(session, gNetUpdateSettings.index_server_name);
}

}  // namespace

DNS_CLIENT_PROTOCOL gDnsClientProtocol = {
    .image_handle = nullptr,
    .client_handle = nullptr,
    .dns_device_handle = DNSDeviceHandle,
    .dns_init = DNSInit,
    .dns_connect = DNSConnect,
    .get_ip_by_name = GetIPbyName,
    .get_idx_ip_by_name = GetIdxIPbyName,
};

void FreeDnsSession(DNS_SESSION** session) {
  if (session == nullptr || *session == nullptr) return;
  DNS_SESSION* doomed = *session;
  if (doomed->udp != nullptr) {
    ReleaseChild(*doomed->udp, doomed->image_handle);
    delete doomed->udp;
  }
  FreeAndNull(&doomed->config);
  FreeAndNull(session);
}
