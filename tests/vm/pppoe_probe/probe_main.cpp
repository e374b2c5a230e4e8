// A UEFI application that brings a PPPoE link up on every network card through the driver's
// PPPoE client protocol, as the update flow does, and reports what a caller sees: each step's
// status, the address and name server that Session returns and the session record. It also
// echoes every trace line that passes through the status-code protocol, so that run_probe.py can
// check that no trace holds the account's password. With the board's framing driver loaded, each
// open link is then held for a few seconds and fetches an index file over HTTP inside the
// session. Everything goes to the
// debug port (0xE9).
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "browser/lib/firmware_services.h"
#include "browser/lib/pool.h"
#include "netupdate/clients/http_client.h"
#include "netupdate/clients/net_address.h"
#include "netupdate/clients/pppoe_client.h"
#include "tests/vm/probe_support/probe_harness.h"
#include "uefi/managed_network.h"
#include "uefi/simple_network.h"
#include "uefi/status_code.h"
#include "uefi/system_table.h"

extern const uint8_t kFramingDriver[];
extern const size_t kFramingDriverSize;

const char kProbeName[] = "pppoe-probe";

namespace {

// The index server that the peer answers for on every link, and the file it serves.
constexpr EFI_IPv4_ADDRESS kIndexServer = {{10, 0, 0, 80}};
constexpr char kIndexHost[] = "idx.example.test";
constexpr char kIndexPath[] = "/pub/index.idx";
constexpr EFI_IPv4_ADDRESS kLinkMask = {{255, 255, 255, 0}};
constexpr size_t kShownBodyBytes = 40;
constexpr UINTN kWaitStepMicroseconds = 100'000;
constexpr int kWaitSteps = 600;  // the launcher ends the machine once the summary is out
// An open link is held this long before the index is fetched, as a download holds it: long
// enough for a server that challenges again every few seconds to have done so.
constexpr int kHoldSteps = 60;

// The account that every peer knows; run_probe.py looks for the password in the traces.
constexpr char kLoginName[] = "foyer";
constexpr char kPassword[] = "Kq7vZ2pW";

EFI_REPORT_STATUS_CODE gPlatformReport = nullptr;

// Writes a string trace to the debug port before the platform's router sees it.
EFI_STATUS EFIAPI EchoReport(EFI_STATUS_CODE_TYPE type, EFI_STATUS_CODE_VALUE value,
                             uint32_t instance, const EFI_GUID* caller_id,
                             const EFI_STATUS_CODE_DATA* data) {
  if ((type & EFI_STATUS_CODE_TYPE_MASK) == EFI_DEBUG_CODE && data != nullptr &&
      std::memcmp(&data->type, &kStatusCodeDataTypeStringGuid, sizeof(EFI_GUID)) == 0) {
    const auto* string = reinterpret_cast<const EFI_STATUS_CODE_STRING_DATA*>(data);
    if (string->string_type == EfiStringAscii && string->string.ascii != nullptr) {
      DebugWrite("trace: ");
      const std::string_view line(string->string.ascii);
      DebugWrite(line);
      if (line.empty() || line.back() != '\n') DebugWrite("\n");
    }
  }
  return gPlatformReport(type, value, instance, caller_id, data);
}

bool EchoTraces() {
  EFI_STATUS_CODE_RUNTIME_PROTOCOL* status_code = nullptr;
  if (EFI_ERROR(gBootServices->locate_protocol(&kStatusCodeRuntimeProtocolGuid, nullptr,
                                               reinterpret_cast<void**>(&status_code))) ||
      status_code == nullptr) {
    return false;
  }
  gPlatformReport = status_code->report_status_code;
  status_code->report_status_code = EchoReport;
  return true;
}

// The card's address as "52:54:00:00:00:01", or "?" when the handle has no simple network.
void CardAddress(EFI_HANDLE handle, char (&text)[18]) {
  EFI_SIMPLE_NETWORK_PROTOCOL* snp = nullptr;
  if (EFI_ERROR(gBootServices->handle_protocol(handle, &kSimpleNetworkProtocolGuid,
                                               reinterpret_cast<void**>(&snp))) ||
      snp == nullptr || snp->mode == nullptr) {
    std::snprintf(text, sizeof(text), "?");
    return;
  }
  const uint8_t* mac = snp->mode->current_address.addr;
  std::snprintf(text, sizeof(text), "%02x:%02x:%02x:%02x:%02x:%02x", mac[0], mac[1], mac[2], mac[3],
                mac[4], mac[5]);
}

const VornPppoeData* SessionRecord() {
  VornPppoeData* record = nullptr;
  if (EFI_ERROR(gBootServices->locate_protocol(&kVornPppoeDataGuid, nullptr,
                                               reinterpret_cast<void**>(&record)))) {
    return nullptr;
  }
  return record;
}

unsigned long long Status(EFI_STATUS status) { return static_cast<unsigned long long>(status); }

// Every address inside the session is reached through the concentrator: the route's gateway is
// any address of the link, the station's own with its last byte 1 (2 for the station .1).
EFI_IPv4_ADDRESS LinkGateway(const uint8_t (&station)[4]) {
  EFI_IPv4_ADDRESS gateway = {{station[0], station[1], station[2], 1}};
  if (station[3] == 1) gateway.addr[3] = 2;
  return gateway;
}

void FetchIndex(const char* card, EFI_HANDLE handle, const uint8_t (&station)[4]) {
  HTTP_CLIENT_PROTOCOL* http = &gHttpClientProtocol;
  HTTP_SESSION* session = nullptr;
  EFI_IPv4_ADDRESS address;
  std::memcpy(address.addr, station, sizeof(station));
  EFI_STATUS status = http->http_init(http, &session, address, kLinkMask);
  EFI_IP4_ROUTE_TABLE route = {
      .subnet_address = {}, .subnet_mask = {}, .gateway_address = LinkGateway(station)};
  NET_ADDRESS_INFO routes = {.station_address = address,
                             .subnet_mask = kLinkMask,
                             .route_table_size = 1,
                             .route_table = &route};
  gRemoteIp = kIndexServer;
  if (!EFI_ERROR(status)) status = http->http_connect(http, handle, &routes, session);
  uint8_t* body = nullptr;
  uint64_t size = 0;
  if (!EFI_ERROR(status)) status = HTTP_GET(session, kIndexHost, kIndexPath);
  if (!EFI_ERROR(status)) status = HTTP_RecieveFile(session, kIndexBodyLimit, &body, &size);
  char shown[kShownBodyBytes + 1] = {};
  for (size_t i = 0; body != nullptr && i < size && i < kShownBodyBytes; ++i) {
    shown[i] = body[i] >= 0x20 && body[i] < 0x7F ? static_cast<char>(body[i]) : '.';
  }
  Report("card %s: index 0x%llx, %llu bytes \"%s\"", card, static_cast<unsigned long long>(status),
         static_cast<unsigned long long>(size), shown);
  FreePoolBuffer(body);
  if (session != nullptr) FreeHttpSession(&session);
}

// One connection attempt on one card, as the update flow makes it.
void Connect(EFI_HANDLE handle) {
  char card[18];
  CardAddress(handle, card);
  Report("card %s: start", card);
  PPPOE_CONFIG config = {};
  std::memcpy(config.login_name, kLoginName, sizeof(kLoginName));
  std::memcpy(config.password, kPassword, sizeof(kPassword));
  PPPOE_SERVICE* service = nullptr;
  PPPOE_CLIENT_PROTOCOL* client = &gPppoeClientProtocol;
  const EFI_STATUS init = client->pppoe_init(client, handle, &service, &config);
  if (EFI_ERROR(init)) {
    Report("card %s: init 0x%llx", card, Status(init));
    return;
  }
  const EFI_STATUS discovery = client->discovery(client, service);
  uint8_t address[4] = {};
  uint8_t dns[4] = {};
  const EFI_STATUS session =
      EFI_ERROR(discovery) ? discovery : client->session(client, service, address, dns);
  const VornPppoeData* record = SessionRecord();
  Report("card %s: discovery 0x%llx session 0x%llx address %u.%u.%u.%u dns %u.%u.%u.%u", card,
         Status(discovery), Status(session), address[0], address[1], address[2], address[3], dns[0],
         dns[1], dns[2], dns[3]);
  if (!EFI_ERROR(session) && record != nullptr) {
    const uint8_t* server = record->server_address;
    Report(
        "card %s: record valid %u server %02x:%02x:%02x:%02x:%02x:%02x session %02x%02x "
        "type %04x protocol %04x",
        card, record->valid, server[0], server[1], server[2], server[3], server[4], server[5],
        record->session_id[0], record->session_id[1], record->ether_type, record->ppp_protocol);
    for (int step = 0; step < kHoldSteps; ++step) gBootServices->stall(kWaitStepMicroseconds);
    FetchIndex(card, handle, address);
  }
  const EFI_STATUS stop = client->pppoe_stop(client, service);
  record = SessionRecord();
  Report("card %s: stop 0x%llx record %s", card, Status(stop),
         record == nullptr ? "absent" : (record->valid ? "valid" : "cleared"));
}

// The board's framing driver, as the board's loader starts it: after the controllers are up.
void StartFramingDriver() {
  EFI_HANDLE driver = nullptr;
  EFI_STATUS status =
      gBootServices->load_image(false, gImageHandle, nullptr, const_cast<uint8_t*>(kFramingDriver),
                                kFramingDriverSize, &driver);
  if (!EFI_ERROR(status)) status = gBootServices->start_image(driver, nullptr, nullptr);
  Report("framing driver: 0x%llx", static_cast<unsigned long long>(status));
}

void Run() {
  Report("trace echo: %s", EchoTraces() ? "on" : "off");
  ConnectEveryController();
  StartFramingDriver();
  UINTN count = 0;
  EFI_HANDLE* handles = nullptr;
  const EFI_STATUS status =
      gPppoeClientProtocol.device_handle(&gPppoeClientProtocol, &count, &handles);
  Report("cards: %u, status 0x%llx", static_cast<unsigned>(count), Status(status));
  if (EFI_ERROR(status)) return;
  for (UINTN i = 0; i < count; ++i) Connect(handles[i]);
  gBootServices->free_pool(handles);
  Report("summary: %u cards", static_cast<unsigned>(count));
}

}  // namespace

extern "C" EFIAPI EFI_STATUS efi_main(EFI_HANDLE image, EFI_SYSTEM_TABLE* system_table) {
  StartProbe(system_table);
  KeepFirmwareServices(image, system_table);
  Run();
  EndProbe(kWaitSteps);
  return EFI_SUCCESS;
}
