// A UEFI application that times the online update's download in the machine: a lease from the
// cable client, then one file fetched through the HTTP client's request and receive steps, beside
// the same file read by a bare TCP4 loop that only receives into one buffer. The times go to the
// debug port (0xE9), where run_probe.py reads them.
#include <cstdint>
#include <cstring>

#include "browser/lib/firmware_services.h"
#include "browser/lib/pool.h"
#include "netupdate/clients/cable_client.h"
#include "netupdate/clients/http_client.h"
#include "netupdate/clients/net_address.h"
#include "netupdate/clients/net_event.h"
#include "netupdate/clients/service_child.h"
#include "platform/hardware.h"
#include "tests/vm/probe_support/probe_harness.h"
#include "uefi/system_table.h"
#include "uefi/tcp4.h"

const char kProbeName[] = "download-probe";

namespace {

// The peers' server and the file both readers fetch.
constexpr EFI_IPv4_ADDRESS kServer = {{192, 0, 2, 80}};
constexpr char kHost[] = "update.example.test";
constexpr char kPath[] = "/pub/VORN/mb/rom/big.zip";
constexpr char kBareRequest[] =
    "GET /pub/VORN/mb/rom/big.zip HTTP/1.1\r\nHost: update.example.test\r\n"
    "Connection: close\r\n\r\n";
// Room for the file and its header.
constexpr uint64_t kBareBufferBytes = 9u << 20;
constexpr uint32_t kBareReceiveBytes = 64u << 10;
constexpr uint32_t kTcpBufferSize = 0xFFFF;
constexpr uint8_t kTimeToLive = 128;
constexpr uint16_t kHttpPort = 80;
constexpr UINTN kCalibrationMicroseconds = 100'000;
constexpr uint64_t kMicrosecondsPerSecond = 1'000'000;
constexpr uint64_t kWaitLimitMs = 30'000;

unsigned long long Status(EFI_STATUS status) { return static_cast<unsigned long long>(status); }

// Time-stamp counter ticks per second, against the firmware's stall.
uint64_t TicksPerSecond() {
  const uint64_t start = ReadTimeStampCounter();
  gBootServices->stall(kCalibrationMicroseconds);
  return (ReadTimeStampCounter() - start) * (kMicrosecondsPerSecond / kCalibrationMicroseconds);
}

// The simplest reader of the same file: one connection, one request, receives of 64 KiB into one
// buffer until the server closes. Returns the bytes read, header included.
EFI_STATUS BareReceive(EFI_HANDLE device, const NET_ADDRESS_INFO& lease, uint64_t* bytes) {
  constexpr SERVICE_CHILD_TRACE kTrace = {u"bare: locate\n", u"bare: no service binding\n",
                                          u"bare: child\n",  u"bare: no child\n",
                                          u"bare: open\n",   u"bare: not opened\n"};
  SERVICE_CHILD child = {};
  EFI_STATUS status = OpenServiceChild(device, kTcp4ServiceBindingProtocolGuid, kTcp4ProtocolGuid,
                                       gImageHandle, kTrace, &child);
  auto* tcp = static_cast<EFI_TCP4_PROTOCOL*>(child.protocol);
  EFI_TCP4_OPTION option = {};
  option.receive_buffer_size = kTcpBufferSize;
  option.send_buffer_size = kTcpBufferSize;
  EFI_TCP4_CONFIG_DATA config = {};
  config.time_to_live = kTimeToLive;
  config.access_point.station_address = lease.station_address;
  config.access_point.subnet_mask = lease.subnet_mask;
  config.access_point.remote_address = kServer;
  config.access_point.remote_port = kHttpPort;
  config.access_point.active_flag = 1;
  config.control_option = &option;
  if (!EFI_ERROR(status)) status = tcp->configure(tcp, &config);

  CCompletionFlag done;
  CNetTimer limit;
  if (!EFI_ERROR(status)) status = done.Create();
  if (!EFI_ERROR(status)) status = limit.Start(kWaitLimitMs);
  const auto wait = [&](const EFI_STATUS& token_status) {
    const EFI_STATUS waited = PollUntilSet(done, limit, [&] { tcp->poll(tcp); });
    done.Clear();
    return EFI_ERROR(waited) ? waited : token_status;
  };
  EFI_TCP4_CONNECTION_TOKEN connect = {};
  connect.completion_token.event = done.Event();
  if (!EFI_ERROR(status)) status = tcp->connect(tcp, &connect);
  if (!EFI_ERROR(status)) status = wait(connect.completion_token.status);

  EFI_TCP4_TRANSMIT_DATA request = {};
  request.push = 1;
  request.data_length = sizeof(kBareRequest) - 1;
  request.fragment_count = 1;
  request.fragment_table[0] = {request.data_length, const_cast<char*>(kBareRequest)};
  EFI_TCP4_IO_TOKEN transmit = {};
  transmit.completion_token.event = done.Event();
  transmit.packet.tx_data = &request;
  if (!EFI_ERROR(status)) status = tcp->transmit(tcp, &transmit);
  if (!EFI_ERROR(status)) status = wait(transmit.completion_token.status);

  auto* buffer = static_cast<uint8_t*>(AllocatePoolBuffer(kBareBufferBytes));
  if (buffer == nullptr && !EFI_ERROR(status)) status = EFI_OUT_OF_RESOURCES;
  *bytes = 0;
  EFI_TCP4_RECEIVE_DATA received = {};
  EFI_TCP4_IO_TOKEN receive = {};
  receive.completion_token.event = done.Event();
  receive.packet.rx_data = &received;
  while (!EFI_ERROR(status) && *bytes + kBareReceiveBytes <= kBareBufferBytes) {
    received = {};
    received.data_length = kBareReceiveBytes;
    received.fragment_count = 1;
    received.fragment_table[0] = {kBareReceiveBytes, buffer + *bytes};
    status = tcp->receive(tcp, &receive);
    if (!EFI_ERROR(status)) status = wait(receive.completion_token.status);
    if (!EFI_ERROR(status)) *bytes += received.data_length;
    // Each wait is its own: a long file is no stall.
    if (!EFI_ERROR(status)) limit.Start(kWaitLimitMs);
  }
  FreePoolBuffer(buffer);
  if (tcp != nullptr) {
    tcp->configure(tcp, nullptr);
    gBootServices->close_protocol(child.child_handle, &kTcp4ProtocolGuid, gImageHandle,
                                  child.child_handle);
  }
  if (child.child_handle != nullptr) {
    child.service_binding->destroy_child(child.service_binding, child.child_handle);
  }
  return status == EFI_CONNECTION_FIN ? EFI_SUCCESS : status;
}

// The update's own road for one file, on a connection opened as the flow opens it.
EFI_STATUS ClientReceive(HTTP_SESSION* session, uint64_t* bytes) {
  uint8_t* body = nullptr;
  EFI_STATUS status = HTTP_GET(session, kHost, kPath);
  if (!EFI_ERROR(status)) status = HTTP_RecieveFile(session, kArchiveBodyLimit, &body, bytes);
  FreePoolBuffer(body);
  return status;
}

void Run() {
  ConnectEveryController();
  gCableClientProtocol.image_handle = gImageHandle;
  gHttpClientProtocol.image_handle = gImageHandle;
  UINTN count = 0;
  EFI_HANDLE* cards = nullptr;
  EFI_STATUS status = gCableClientProtocol.device_handle(&gCableClientProtocol, &count, &cards);
  NET_ADDRESS_INFO lease = {};
  if (!EFI_ERROR(status) && count > 0) {
    status = gCableClientProtocol.start(&gCableClientProtocol, cards[0], &lease);
  }
  Report("lease 0x%llx %u.%u.%u.%u", Status(status), lease.station_address.addr[0],
         lease.station_address.addr[1], lease.station_address.addr[2],
         lease.station_address.addr[3]);
  if (cards != nullptr) gBootServices->free_pool(cards);
  if (EFI_ERROR(status)) return;

  EFI_HANDLE* services = nullptr;
  status = gHttpClientProtocol.device_handle(&gHttpClientProtocol, &count, &services);
  if (EFI_ERROR(status) || count == 0) {
    Report("no TCP service 0x%llx", Status(status));
    return;
  }
  const EFI_HANDLE device = services[0];
  gBootServices->free_pool(services);
  HTTP_SESSION* session = nullptr;
  gRemoteIp = kServer;
  status = gHttpClientProtocol.http_init(&gHttpClientProtocol, &session, lease.station_address,
                                         lease.subnet_mask);
  if (!EFI_ERROR(status)) {
    status = gHttpClientProtocol.http_connect(&gHttpClientProtocol, device, &lease, session);
  }
  Report("connect 0x%llx", Status(status));
  const uint64_t ticks_per_second = TicksPerSecond();
  const auto time = [&](const char* what, auto read) {
    uint64_t bytes = 0;
    const uint64_t start = ReadTimeStampCounter();
    const EFI_STATUS read_status = read(&bytes);
    const uint64_t microseconds =
        (ReadTimeStampCounter() - start) * kMicrosecondsPerSecond / ticks_per_second;
    Report("%s 0x%llx %llu bytes %llu us", what, Status(read_status),
           static_cast<unsigned long long>(bytes), static_cast<unsigned long long>(microseconds));
  };
  // The first fetch warms the peer's cache and the address tables; the bare loop then runs
  // between two fetches of the update's own.
  if (!EFI_ERROR(status)) {
    time("warm-up", [&](uint64_t* bytes) { return ClientReceive(session, bytes); });
    time("bare", [&](uint64_t* bytes) { return BareReceive(device, lease, bytes); });
    time("client", [&](uint64_t* bytes) { return ClientReceive(session, bytes); });
  }
  if (session != nullptr) FreeHttpSession(&session);
  FreePoolBuffer(lease.route_table);
  Report("summary");
}

}  // namespace

extern "C" EFIAPI EFI_STATUS efi_main(EFI_HANDLE image, EFI_SYSTEM_TABLE* system_table) {
  StartProbe(system_table);
  KeepFirmwareServices(image, system_table);
  Run();
  EndProbe(0);
  return EFI_SUCCESS;
}
