#include "netupdate/clients/http_client.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>

#include "browser/lib/firmware_services.h"
#include "browser/lib/pool.h"
#include "netupdate/clients/net_debug.h"
#include "netupdate/clients/service_child.h"
#include "netupdate/clients/service_handles.h"

struct Tcp4pack {
  EFI_HANDLE device_handle = nullptr;
  EFI_SERVICE_BINDING_PROTOCOL* service_binding = nullptr;
  EFI_HANDLE child_handle = nullptr;
  EFI_TCP4_PROTOCOL* tcp4 = nullptr;
  bool established = false;

  EFI_TCP4_CONNECTION_TOKEN connect_token = {};
  EFI_TCP4_IO_TOKEN transmit_token = {};
  EFI_TCP4_TRANSMIT_DATA transmit_data = {};
  EFI_TCP4_IO_TOKEN receive_token = {};
  EFI_TCP4_RECEIVE_DATA receive_data = {};
  EFI_TCP4_CLOSE_TOKEN close_token = {};
  CCompletionFlag connected;
  CCompletionFlag transmitted;
  CCompletionFlag received;
  CCompletionFlag closed;
  CNetTimer inactivity;

  EFI_IPv4_ADDRESS station_address = {};
  EFI_IPv4_ADDRESS subnet_mask = {};
  uint16_t remote_port = kHttpPort;
  EFI_TCP4_OPTION option = {};
  EFI_TCP4_CONFIG_DATA config = {};
  char request[kHttpRequestBytes] = {};
  size_t request_length = 0;
  // The connection has answered a request: a server may close such a keep-alive connection
  // while it idles, and the next request then goes out once more on a new one.
  bool answered = false;
  bool may_reopen = false;
  CHttpResponseReader reader{0};
};

volatile uint64_t gHttpExpectedTotal = 0;
volatile uint64_t gHttpReceived = 0;

namespace {

constexpr char16_t kInitialDownloadName[] = u"\\Download.zip";
CHAR16 gDownloadFileName[kDownloadNameCharacters] = u"\\Download.zip";
static_assert(sizeof(kInitialDownloadName) <= sizeof(gDownloadFileName));

// The connection's settings: an active open to port 80 of the resolved server.
constexpr uint8_t kTimeToLive = 128;
constexpr uint32_t kTcpBufferSize = 0xFFFF;
constexpr EFI_TCP4_OPTION kTcpOptions = {
    .receive_buffer_size = kTcpBufferSize,
    .send_buffer_size = kTcpBufferSize,
    .max_syn_back_log = 5,
    .connection_timeout = 15,
    .data_retries = 12,
    .fin_timeout = 2,
    .time_wait_timeout = 1,
    .keep_alive_probes = 6,
    .keep_alive_time = 7200,
    .keep_alive_interval = 30,
    .enable_nagle = 1,
};

EFI_STATUS EFIAPI DeviceHandle(HTTP_CLIENT_PROTOCOL*, UINTN* count, EFI_HANDLE** handles) {
  return LocateServiceHandles(kTcp4ServiceBindingProtocolGuid, u"Locate Handle Buffer = %r\n",
                              count, handles);
}

void PollTcp(Tcp4pack& tcp) { tcp.tcp4->poll(tcp.tcp4); }

// Waits for one token of the connection; the inactivity limit restarts with every wait.
EFI_STATUS WaitForToken(Tcp4pack& tcp, CCompletionFlag& flag, const EFI_STATUS& token_status) {
  EFI_STATUS status = tcp.inactivity.Start(kHttpInactivityLimitMs);
  if (EFI_ERROR(status)) return status;
  status = PollUntilSet(flag, tcp.inactivity, [&tcp] { PollTcp(tcp); });
  tcp.inactivity.Stop();
  if (EFI_ERROR(status)) {
    NetDebugPrint(kNetDebugError, u"TCP wait timed out\n");
    return status;
  }
  flag.Clear();
  return token_status;
}

void ReleaseChild(Tcp4pack& tcp, EFI_HANDLE image_handle) {
  if (tcp.tcp4 != nullptr) {
    tcp.tcp4->cancel(tcp.tcp4, nullptr);
    // Configuring with nothing resets the connection and drops its buffers.
    tcp.tcp4->configure(tcp.tcp4, nullptr);
    const EFI_STATUS status = gBootServices->close_protocol(tcp.child_handle, &kTcp4ProtocolGuid,
                                                            image_handle, tcp.child_handle);
    if (EFI_ERROR(status))
      NetDebugPrint(kNetDebugError, u"gBS->CloseProtocol(Tcp4) = %r\n", status);
    tcp.tcp4 = nullptr;
  }
  if (tcp.child_handle != nullptr) {
    const EFI_STATUS status =
        tcp.service_binding->destroy_child(tcp.service_binding, tcp.child_handle);
    if (EFI_ERROR(status)) NetDebugPrint(kNetDebugError, u"TcpSb->DestroyChild() = %r\n", status);
    tcp.child_handle = nullptr;
  }
  tcp.established = false;
}

constexpr SERVICE_CHILD_TRACE kTcpChildTrace = {u"Locate Tcp4 Binding Protocol\n",
                                                u"Locate Tcp4 Binding Protocol Fail\n",
                                                u"Create Tcp Instance\n",
                                                u"Create Tcp Instance Fail\n",
                                                u"Open Tcp Protocol\n",
                                                u"Open Tcp Protocol Fail\n"};

EFI_STATUS OpenChild(Tcp4pack& tcp, EFI_HANDLE image_handle) {
  SERVICE_CHILD child = {};
  const EFI_STATUS status =
      OpenServiceChild(tcp.device_handle, kTcp4ServiceBindingProtocolGuid, kTcp4ProtocolGuid,
                       image_handle, kTcpChildTrace, &child);
  tcp.service_binding = child.service_binding;
  tcp.child_handle = child.child_handle;
  tcp.tcp4 = static_cast<EFI_TCP4_PROTOCOL*>(child.protocol);
  return status;
}

EFI_STATUS InitializeInstanceData(Tcp4pack& tcp) {
  NetDebugPrint(kNetDebugInfo, u"Initialize Instance Data\n");
  for (CCompletionFlag* flag : {&tcp.connected, &tcp.transmitted, &tcp.received, &tcp.closed}) {
    const EFI_STATUS status = flag->Create();
    if (EFI_ERROR(status)) {
      NetDebugPrint(kNetDebugError, u"Initialize Instance Data Fail\n");
      return status;
    }
    flag->Clear();
  }
  tcp.connect_token.completion_token.event = tcp.connected.Event();
  tcp.transmit_token.completion_token.event = tcp.transmitted.Event();
  tcp.transmit_token.packet.tx_data = &tcp.transmit_data;
  tcp.receive_token.completion_token.event = tcp.received.Event();
  tcp.receive_token.packet.rx_data = &tcp.receive_data;
  tcp.close_token.completion_token.event = tcp.closed.Event();
  return EFI_SUCCESS;
}

EFI_STATUS ConfigureInstance(Tcp4pack& tcp) {
  NetDebugPrint(kNetDebugInfo, u"Configure Instance\n");
  tcp.option = kTcpOptions;
  tcp.config = {};
  tcp.config.time_to_live = kTimeToLive;
  tcp.config.access_point.station_address = tcp.station_address;
  tcp.config.access_point.subnet_mask = tcp.subnet_mask;
  tcp.config.access_point.remote_address = gRemoteIp;
  tcp.config.access_point.remote_port = tcp.remote_port;
  tcp.config.access_point.active_flag = 1;
  tcp.config.control_option = &tcp.option;
  const uint8_t* remote = gRemoteIp.addr;
  NetDebugPrint(kNetDebugInfo, u"RemoteAddr = %d.%d.%d.%d \n", remote[0], remote[1], remote[2],
                remote[3]);
  NetDebugPrint(kNetDebugInfo, u"RemotePort = %d\n", tcp.remote_port);
  const EFI_STATUS status = tcp.tcp4->configure(tcp.tcp4, &tcp.config);
  if (EFI_ERROR(status)) NetDebugPrint(kNetDebugError, u"TCP Configure Fail\n");
  return status;
}

EFI_STATUS ConnectToServer(Tcp4pack& tcp) {
  NetDebugPrint(kNetDebugInfo, u"TCP Connect\n");
  tcp.connected.Clear();
  tcp.connect_token.completion_token.status = EFI_NOT_READY;
  EFI_STATUS status = tcp.tcp4->connect(tcp.tcp4, &tcp.connect_token);
  if (EFI_ERROR(status)) {
    NetDebugPrint(kNetDebugError, u"Connect to Server Fail\n");
    return status;
  }
  status = WaitForToken(tcp, tcp.connected, tcp.connect_token.completion_token.status);
  if (EFI_ERROR(status)) NetDebugPrint(kNetDebugError, u"Connect to Flag Fail=%r\n", status);
  return status;
}

EFI_STATUS EFIAPI HTTPInit(HTTP_CLIENT_PROTOCOL* self, HTTP_SESSION** session,
                           EFI_IPv4_ADDRESS station_address, EFI_IPv4_ADDRESS subnet_mask) {
  if (session == nullptr) return EFI_INVALID_PARAMETER;
  NetDebugPrint(kNetDebugInfo, u"HTTP Init Start\n");
  auto* created = static_cast<HTTP_SESSION*>(AllocZeroedBuffer(sizeof(HTTP_SESSION)));
  if (created == nullptr) {
    NetDebugPrint(kNetDebugError, u"Allocate memory fail\n");
    return EFI_OUT_OF_RESOURCES;
  }
  created->tcp = new (std::nothrow) Tcp4pack();
  if (created->tcp == nullptr) {
    FreePoolBuffer(created);
    return EFI_OUT_OF_RESOURCES;
  }
  created->tcp->station_address = station_address;
  created->tcp->subnet_mask = subnet_mask;
  if (self != nullptr) {
    created->image_handle = self->image_handle;
    created->controller_handle = self->client_handle;
  }
  if (created->image_handle == nullptr) created->image_handle = gImageHandle;
  *session = created;
  return EFI_SUCCESS;
}

EFI_STATUS OpenConnection(HTTP_SESSION& session);

EFI_STATUS EFIAPI HTTPConnect(HTTP_CLIENT_PROTOCOL*, EFI_HANDLE device_handle,
                              NET_ADDRESS_INFO* routes, HTTP_SESSION* session) {
  if (device_handle == nullptr) return EFI_ABORTED;
  if (session == nullptr || session->tcp == nullptr) return EFI_INVALID_PARAMETER;
  NetDebugPrint(kNetDebugInfo, u"HTTP Connect\n");
  Tcp4pack& tcp = *session->tcp;
  session->routes = routes;
  NetDebugPrint(kNetDebugInfo, u"DeviceHandle=%x\n", reinterpret_cast<UINTN>(device_handle));
  tcp.device_handle = device_handle;
  const EFI_STATUS status = OpenConnection(*session);
  if (!EFI_ERROR(status)) NetDebugPrint(kNetDebugInfo, u"HTTP Start\n");
  return status;
}

EFI_STATUS OpenConnection(HTTP_SESSION& session) {
  Tcp4pack& tcp = *session.tcp;
  ReleaseChild(tcp, session.image_handle);
  tcp.answered = false;
  EFI_STATUS status = OpenChild(tcp, session.image_handle);
  if (EFI_ERROR(status)) NetDebugPrint(kNetDebugError, u"Open Tcp4 Protocol Fail\n");
  if (!EFI_ERROR(status)) status = InitializeInstanceData(tcp);
  if (!EFI_ERROR(status)) {
    status = ConfigureInstance(tcp);
    if (EFI_ERROR(status)) NetDebugPrint(kNetDebugError, u"Configure Instance Fail\n");
  }
  if (!EFI_ERROR(status)) {
    status = AddGatewayRoutes(tcp.tcp4, session.routes, u"HTTP Route\n",
                              u"TCP Add Route Fail, Status = %r\n");
    if (EFI_ERROR(status)) NetDebugPrint(kNetDebugError, u"HTTP add route table fail\n");
  }
  if (!EFI_ERROR(status)) status = ConnectToServer(tcp);
  if (EFI_ERROR(status)) {
    ReleaseChild(tcp, session.image_handle);
    return status;
  }
  tcp.established = true;
  return EFI_SUCCESS;
}

// What the connection reports once the server has closed or reset it.
bool ServerClosed(EFI_STATUS status) {
  return status == EFI_CONNECTION_FIN || status == EFI_CONNECTION_RESET ||
         status == EFI_ACCESS_DENIED;
}

// Once per request, on a connection that has answered before: a new connection to the same
// server, by the same routes. False when there is none.
bool ReopenConnection(HTTP_SESSION& session, EFI_STATUS status) {
  Tcp4pack& tcp = *session.tcp;
  if (!tcp.may_reopen || !ServerClosed(status)) return false;
  tcp.may_reopen = false;
  NetDebugPrint(kNetDebugInfo, u"HTTP: the server closed the connection (%r), reconnecting\n",
                status);
  return !EFI_ERROR(OpenConnection(session));
}

// A text that may stand in a request line or a header: printable, no blanks.
bool IsRequestText(const char* text) {
  if (text == nullptr || text[0] == '\0') return false;
  for (size_t i = 0; text[i] != '\0'; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (i >= kHttpTextLimit || c <= ' ' || c >= 0x7F) return false;
  }
  return true;
}

// Appends to the request; false when it would not fit.
bool Append(char* request, size_t* length, std::string_view text) {
  if (text.size() >= kHttpRequestBytes - *length) return false;
  std::memcpy(request + *length, text.data(), text.size());
  *length += text.size();
  request[*length] = '\0';
  return true;
}

bool BuildRequest(Tcp4pack& tcp, const char* host, const char* path, size_t* length) {
  *length = 0;
  return Append(tcp.request, length, "GET ") && Append(tcp.request, length, path) &&
         Append(tcp.request, length, " HTTP/1.1\r\n") &&
         Append(tcp.request, length, "Accept: */*\r\n") &&
         Append(tcp.request, length, "Accept-Encoding: gzip, deflate\r\n") &&
         Append(tcp.request, length, "Host: ") && Append(tcp.request, length, host) &&
         Append(tcp.request, length, "\r\n") &&
         Append(tcp.request, length, "Connection: Keep-Alive\r\n") &&
         Append(tcp.request, length, "\r\n");
}

EFI_STATUS TransmitRequest(Tcp4pack& tcp, size_t length) {
  NetDebugPrint(kNetDebugInfo, u"TransferData = %a\n", tcp.request);
  NetDebugPrint(kNetDebugInfo, u"Tcp4pack->TxData.DataLength = %d\n", length);
  tcp.transmit_data = {};
  tcp.transmit_data.push = 1;
  tcp.transmit_data.data_length = static_cast<uint32_t>(length);
  tcp.transmit_data.fragment_count = 1;
  tcp.transmit_data.fragment_table[0].fragment_length = static_cast<uint32_t>(length);
  tcp.transmit_data.fragment_table[0].fragment_buffer = tcp.request;
  tcp.transmitted.Clear();
  tcp.transmit_token.completion_token.status = EFI_NOT_READY;
  EFI_STATUS status = tcp.tcp4->transmit(tcp.tcp4, &tcp.transmit_token);
  NetDebugPrint(kNetDebugInfo, u"HttpTransmit Status = %r\n", status);
  if (EFI_ERROR(status)) return status;
  // The request buffer is reused by the next request, so the transmit must be done with it.
  return WaitForToken(tcp, tcp.transmitted, tcp.transmit_token.completion_token.status);
}

// Posts one receive into `space` and waits for it; `count` is what arrived.
EFI_STATUS ReceiveSegment(Tcp4pack& tcp, MutableByteSpan space, size_t* count) {
  *count = 0;
  const uint32_t length =
      space.size() > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(space.size());
  tcp.receive_data = {};
  tcp.receive_data.data_length = length;
  tcp.receive_data.fragment_count = 1;
  tcp.receive_data.fragment_table[0].fragment_length = length;
  tcp.receive_data.fragment_table[0].fragment_buffer = space.data();
  tcp.received.Clear();
  tcp.receive_token.completion_token.status = EFI_NOT_READY;
  EFI_STATUS status = tcp.tcp4->receive(tcp.tcp4, &tcp.receive_token);
  if (EFI_ERROR(status)) {
    NetDebugPrint(kNetDebugError, u"HTTP Receive Fail: %r\n", status);
    return status;
  }
  status = WaitForToken(tcp, tcp.received, tcp.receive_token.completion_token.status);
  if (EFI_ERROR(status)) {
    if (status == EFI_TIMEOUT) tcp.tcp4->cancel(tcp.tcp4, &tcp.receive_token.completion_token);
    return status;
  }
  *count = tcp.receive_data.data_length < length ? tcp.receive_data.data_length : length;
  return EFI_SUCCESS;
}

EFI_STATUS RefusedResponse(const CHttpResponseReader& reader) {
  NetDebugPrint(kNetDebugError, u"GetResponseCode 2 code = %d\n", reader.StatusCode());
  NetDebugPrint(kNetDebugError, u"HTTP response refused: %s\n", HttpRefusalText(reader.Refusal()));
  return reader.Refusal() == HTTP_REFUSAL::kStatusNotOk ? kHttpRequestFailed : EFI_PROTOCOL_ERROR;
}

// A bigger body buffer for a chunked body, holding what came so far: at least the size needed,
// doubled where the limit allows, so that the copies stay few.
EFI_STATUS GrowChunkedBody(CHttpResponseReader& reader, uint64_t body_limit, uint8_t** body,
                           uint64_t* capacity) {
  const uint64_t grown = std::max(reader.NeededBodySize(), std::min(body_limit, *capacity * 2));
  auto* bigger = static_cast<uint8_t*>(AllocatePoolBuffer(grown));
  if (bigger == nullptr) return EFI_OUT_OF_RESOURCES;
  if (*body != nullptr && reader.BodyReceived() != 0) {
    std::memcpy(bigger, *body, reader.BodyReceived());
  }
  FreePoolBuffer(*body);
  *body = bigger;
  *capacity = grown;
  reader.AttachBody(MutableByteSpan(bigger, grown));
  return EFI_SUCCESS;
}

EFI_STATUS ReadResponse(Tcp4pack& tcp, uint64_t body_limit, uint8_t** body) {
  CHttpResponseReader& reader = tcp.reader;
  uint64_t capacity = 0;
  while (true) {
    switch (reader.Phase()) {
      case CHttpResponseReader::PHASE::kComplete:
        return EFI_SUCCESS;
      case CHttpResponseReader::PHASE::kFailed:
        return RefusedResponse(reader);
      case CHttpResponseReader::PHASE::kNeedBody: {
        if (reader.Chunked()) {
          // No length is known before the last chunk.
          gHttpExpectedTotal = UINT64_MAX;
          const EFI_STATUS status = GrowChunkedBody(reader, body_limit, body, &capacity);
          if (EFI_ERROR(status)) return status;
          gHttpReceived = reader.BodyReceived();
          continue;
        }
        NetDebugPrint(kNetDebugInfo, u"MediaDataSize = %d\n", reader.ContentLength());
        *body = static_cast<uint8_t*>(AllocatePoolBuffer(reader.ContentLength()));
        if (*body == nullptr) return EFI_OUT_OF_RESOURCES;
        reader.AttachBody(MutableByteSpan(*body, reader.ContentLength()));
        gHttpExpectedTotal = reader.ContentLength();
        gHttpReceived = reader.BodyReceived();
        continue;
      }
      default:
        break;
    }
    size_t count = 0;
    const EFI_STATUS status = ReceiveSegment(tcp, reader.ReceiveSpace(), &count);
    if (EFI_ERROR(status)) return status;
    reader.Received(count);
    gHttpReceived = reader.BodyReceived();
  }
}

// Undoes the body's content coding in place of the coded bytes; the decoded size keeps to the
// same limit as the body.
EFI_STATUS DecodeBody(const CHttpResponseReader& reader, uint64_t body_limit, uint8_t** body,
                      uint64_t* size) {
  *size = reader.ContentLength();
  if (reader.Coding() == HTTP_CONTENT_CODING::kIdentity) return EFI_SUCCESS;
  const HTTP_CODED_CONTENT content =
      ParseCodedContent(reader.Coding(), ByteSpan(*body, static_cast<size_t>(*size)));
  uint64_t decoded_size = 0;
  HTTP_CONTENT_REFUSAL refusal = MeasureCodedContent(content, body_limit, &decoded_size);
  uint8_t* decoded = nullptr;
  if (refusal == HTTP_CONTENT_REFUSAL::kNone && decoded_size != 0) {
    decoded = static_cast<uint8_t*>(AllocatePoolBuffer(decoded_size));
    if (decoded == nullptr) return EFI_OUT_OF_RESOURCES;
    refusal = DecodeCodedContent(content, MutableByteSpan(decoded, decoded_size));
  }
  if (refusal != HTTP_CONTENT_REFUSAL::kNone) {
    NetDebugPrint(kNetDebugError, u"HTTP content refused: %s\n", HttpContentRefusalText(refusal));
    FreePoolBuffer(decoded);
    return EFI_PROTOCOL_ERROR;
  }
  NetDebugPrint(kNetDebugInfo, u"HTTP content decoded: %d bytes\n", decoded_size);
  FreePoolBuffer(*body);
  *body = decoded;
  *size = decoded_size;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI GET_Idx(HTTP_CLIENT_PROTOCOL*, HTTP_SESSION* session, const char* host,
                          const char* path) {
  if (session == nullptr) return EFI_INVALID_PARAMETER;
  EFI_STATUS status = HTTP_GET(session, host, path);
  NetDebugPrint(kNetDebugInfo, u"GET_Idx Status = %r\n", status);
  if (EFI_ERROR(status)) {
    NetDebugPrint(kNetDebugError, u"HTTP_GET cmd fail\n");
    return status;
  }
  uint8_t* body = nullptr;
  uint64_t size = 0;
  status = HTTP_RecieveFile(session, kIndexBodyLimit, &body, &size);
  NetDebugPrint(kNetDebugInfo, u"HTTP_RecieveFile end, Status = %r\n", status);
  NetDebugPrint(kNetDebugInfo, u"contentBufferSize = %d\n", size);
  if (EFI_ERROR(status)) return status;
  FreeIndexTable(&session->idex_data);
  session->entry_count = 0;
  const EFI_STATUS analysis = AnalyzeIdx(body, size, &session->idex_data, &session->entry_count);
  FreePoolBuffer(body);
  if (EFI_ERROR(analysis)) return analysis;
  const IDEX_DATA& newest = session->idex_data[0];
  NetDebugPrint(kNetDebugInfo, u"Final (HTTPptr->IdexDataptr)->Version = %04d\n", newest.version);
  NetDebugPrint(kNetDebugInfo, u"Final (HTTPptr->IdexDataptr)->ROMPath = %s\n", newest.rom_path);
  NetDebugPrint(kNetDebugInfo, u"Final (HTTPptr->IdexDataptr)->Name = %s\n", newest.name);
  return status;
}

EFI_STATUS EFIAPI Disconnect(HTTP_CLIENT_PROTOCOL*, HTTP_SESSION* session) {
  if (session == nullptr || session->tcp == nullptr) return EFI_INVALID_PARAMETER;
  Tcp4pack& tcp = *session->tcp;
  if (tcp.tcp4 == nullptr) return EFI_NOT_STARTED;
  tcp.closed.Clear();
  tcp.close_token.abort_on_close = 0;
  tcp.close_token.completion_token.status = EFI_NOT_READY;
  EFI_STATUS status = tcp.tcp4->close(tcp.tcp4, &tcp.close_token);
  if (!EFI_ERROR(status)) {
    status = WaitForToken(tcp, tcp.closed, tcp.close_token.completion_token.status);
  }
  if (EFI_ERROR(status)) NetDebugPrint(kNetDebugError, u"TCP close failed: %r\n", status);
  NetDebugPrint(kNetDebugInfo, u"Debug: Close TCP4 Protocol\n");
  NetDebugPrint(kNetDebugInfo, u"Debug: Destroy child\n");
  ReleaseChild(tcp, session->image_handle);
  return status;
}

}  // namespace

FILE_NAME_ENTRY gStg2BackupFileNames1[1] = {{gDownloadFileName}};

HTTP_CLIENT_PROTOCOL gHttpClientProtocol = {
    .image_handle = nullptr,
    .client_handle = nullptr,
    .session = nullptr,
    .device_handle = DeviceHandle,
    .str_to_ipv4 = StrToIpv4,
    .http_init = HTTPInit,
    .http_connect = HTTPConnect,
    .get_idx = GET_Idx,
    .reserved = nullptr,
    .disconnect = Disconnect,
    .file_names = gStg2BackupFileNames1,
};

EFI_STATUS HTTP_GET(HTTP_SESSION* session, const char* host, const char* path) {
  if (session == nullptr || session->tcp == nullptr || !session->tcp->established) {
    NetDebugPrint(kNetDebugError, u"GET Fail: not connected\n");
    return kHttpRequestFailed;
  }
  if (!IsRequestText(host) || !IsRequestText(path)) {
    NetDebugPrint(kNetDebugError, u"GET Fail: host or path not plain\n");
    return kHttpRequestFailed;
  }
  Tcp4pack& tcp = *session->tcp;
  size_t length = 0;
  if (!BuildRequest(tcp, host, path, &length)) {
    NetDebugPrint(kNetDebugError, u"GET Fail: request too long\n");
    return kHttpRequestFailed;
  }
  tcp.request_length = length;
  tcp.may_reopen = tcp.answered;
  EFI_STATUS status = TransmitRequest(tcp, length);
  if (EFI_ERROR(status) && ReopenConnection(*session, status))
    status = TransmitRequest(tcp, length);
  if (EFI_ERROR(status)) {
    NetDebugPrint(kNetDebugError, u"GET Fail\n");
    ReleaseChild(tcp, session->image_handle);
    return kHttpRequestFailed;
  }
  return EFI_SUCCESS;
}

EFI_STATUS HTTP_RecieveFile(HTTP_SESSION* session, uint64_t body_limit, uint8_t** body,
                            uint64_t* size) {
  if (session == nullptr || session->tcp == nullptr || body == nullptr || size == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  *body = nullptr;
  *size = 0;
  Tcp4pack& tcp = *session->tcp;
  if (!tcp.established) return kHttpRequestFailed;
  NetDebugPrint(kNetDebugInfo, u"HTTP ReceiveFile1\n");
  tcp.reader = CHttpResponseReader(body_limit);
  EFI_STATUS status = ReadResponse(tcp, body_limit, body);
  // Closed before a byte of the answer: the server dropped the idle connection as the request
  // reached it. The request goes out once more on a new connection.
  if (EFI_ERROR(status) && tcp.reader.NothingReceived() && ReopenConnection(*session, status)) {
    status = TransmitRequest(tcp, tcp.request_length);
    tcp.reader = CHttpResponseReader(body_limit);
    if (!EFI_ERROR(status)) status = ReadResponse(tcp, body_limit, body);
  }
  tcp.may_reopen = false;
  if (!EFI_ERROR(status)) status = DecodeBody(tcp.reader, body_limit, body, size);
  if (!EFI_ERROR(status)) tcp.answered = true;
  if (EFI_ERROR(status)) {
    FreeAndNull(body);
    *size = 0;
    ReleaseChild(tcp, session->image_handle);
  }
  NetDebugPrint(kNetDebugInfo, u"ReceiveFile fin, Status = %r\n", status);
  gHttpExpectedTotal = 0;
  gHttpReceived = 0;
  return status;
}

void ReleaseHttpConnection(HTTP_SESSION* session) {
  if (session != nullptr && session->tcp != nullptr)
    ReleaseChild(*session->tcp, session->image_handle);
}

void FreeHttpSession(HTTP_SESSION** session) {
  if (session == nullptr || *session == nullptr) return;
  HTTP_SESSION* doomed = *session;
  ReleaseHttpConnection(doomed);
  delete doomed->tcp;
  FreeAndNull(&doomed->rom);
  FreeAndNull(&doomed->body);
  FreeIndexTable(&doomed->idex_data);
  FreeAndNull(session);
}

EFI_STATUS EFIAPI StrToIpv4(const CHAR16* text, EFI_IPv4_ADDRESS* address) {
  if (text == nullptr || address == nullptr) return EFI_SUCCESS;
  constexpr size_t kTextLimit = 127;
  constexpr unsigned kOctetLimit = 255;
  constexpr size_t kOctets = 4;
  auto is_blank = [](CHAR16 c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
  auto is_digit = [](CHAR16 c) { return c >= u'0' && c <= u'9'; };
  size_t at = 0;
  while (at < kTextLimit && is_blank(text[at])) ++at;
  uint8_t octets[kOctets] = {};
  for (size_t part = 0; part < kOctets; ++part) {
    if (part > 0) {
      if (at >= kTextLimit || text[at] != u'.') return EFI_SUCCESS;
      ++at;
    }
    if (at >= kTextLimit || !is_digit(text[at])) return EFI_SUCCESS;
    unsigned value = 0;
    while (at < kTextLimit && is_digit(text[at])) {
      value = value * 10 + (text[at++] - u'0');
      if (value > kOctetLimit) return EFI_SUCCESS;
    }
    octets[part] = static_cast<uint8_t>(value);
  }
  if (at < kTextLimit && text[at] != u'\0' && !is_blank(text[at])) return EFI_SUCCESS;
  for (size_t i = 0; i < kOctets; ++i) address->addr[i] = octets[i];
  return EFI_SUCCESS;
}
