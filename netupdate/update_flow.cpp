#include "netupdate/update_flow.h"

#include <cstring>

#include "browser/engine/build_settings.h"
#include "browser/engine/hii_string.h"
#include "browser/lib/firmware_services.h"
#include "browser/lib/pool.h"
#include "browser/lib/variables.h"
#include "browser/lib/wide_print.h"
#include "frontend/front_end_state.h"
#include "frontend/hii_format.h"
#include "frontend/message_box.h"
#include "frontend/network_wizard_fields.h"
#include "frontend/node_refresh.h"
#include "frontend/node_widgets.h"
#include "frontend/progress_window.h"
#include "frontend/string_tokens.h"
#include "frontend/window_stack.h"
#include "gui/framework/application.h"
#include "netupdate/clients/net_debug.h"
#include "netupdate/clients/pppoe_client.h"
#include "netupdate/flash_steps.h"
#include "netupdate/network_wizard.h"
#include "netupdate/string_tokens.h"
#include "netupdate/update_settings.h"
#include "post/flow/post_flow.h"
#include "uefi/board_contract.h"
#include "uefi/post_manager.h"
#include "uefi/system_table.h"

namespace {

UPDATE_SESSION gSession = {.connection_type = kConnectionNone, .connected_type = kConnectionNone};

constexpr UINTN kNetworkStackVariableSize = 8;
constexpr UINTN kNetworkStackEnableByte = 0;
constexpr uint8_t kNetworkStackOn = 1;
// The "Setup" byte that lists the network boot and stack items; 6 switches them all on.
constexpr UINTN kSetupNetworkByte = 429;
constexpr uint8_t kSetupNetworkOn = 6;
constexpr uint8_t kEnterFlashUtility = 1;
constexpr uint8_t kPrimaryServerFlag = 1;

// Tokens the flow writes: the flash window's Internet button and the wizard's live texts.
constexpr uint32_t kInternetButtonOwnId = 700430;
constexpr UINTN kVersionQuestionCharacters = 100;
constexpr UINTN kFlashErrorCharacters = 256;
constexpr UINTN kIndexPathCharacters = 128;
constexpr CHAR16 kNotProperBios[] = u"Selected file is not a proper BIOS!";

// The progress box that follows the download.
struct DOWNLOAD_PROGRESS {
  POST_MANAGER_PROTOCOL* post_manager;
  UINTN percent;
  void* box;
  POST_BOX_KEY key;
  const CHAR16* title;
  const CHAR16* text;
  EFI_EVENT timer;
  bool open;
};
DOWNLOAD_PROGRESS gProgress = {};
constexpr uint64_t kProgressPeriod100ns = 1000000;  // 100 ms

// The client handle's device handle lists, by client; each freed once and cleared.
struct LINK_HANDLES {
  UINTN count = 0;
  EFI_HANDLE* handles = nullptr;
};
LINK_HANDLES gCableHandles;
LINK_HANDLES gPppoeHandles;
LINK_HANDLES gDnsHandles;
LINK_HANDLES gHttpHandles;

void FreeLinkHandles(LINK_HANDLES* list) {
  FreeAndNull(&list->handles);
  list->count = 0;
}

void FreeAllLinkHandles() {
  FreeLinkHandles(&gCableHandles);
  FreeLinkHandles(&gPppoeHandles);
  FreeLinkHandles(&gDnsHandles);
  FreeLinkHandles(&gHttpHandles);
}

// The handle at the session's link handle index, or null when the list is shorter.
EFI_HANDLE LinkHandle(const LINK_HANDLES& list) {
  if (list.handles == nullptr || gSession.link_handle_index >= list.count) return nullptr;
  return list.handles[gSession.link_handle_index];
}

PPPOE_SERVICE* gPppoeService = nullptr;
DNS_SESSION* gDnsSession = nullptr;

// One pass of the modal loop, so that the screen shows what changed; a caller's own one-pass
// request stands.
void PumpOnePass() {
  const CModalPassOnce one_pass;
  CApplication::GetInstance()->RunModal();
}

// ---- Turning the network stack on

struct STORED_VARIABLE {
  uint8_t* data = nullptr;
  UINTN size = 0;
  uint32_t attributes = 0;
  ~STORED_VARIABLE() { FreePoolBuffer(data); }
};

bool ReadVariable(const CHAR16* name, const EFI_GUID& guid, UINTN least_size,
                  STORED_VARIABLE* variable) {
  variable->data =
      static_cast<uint8_t*>(ReadNvramVariable(name, &guid, &variable->attributes, &variable->size));
  return variable->data != nullptr && variable->size >= least_size;
}

bool WriteVariable(const CHAR16* name, const EFI_GUID& guid, const STORED_VARIABLE& variable) {
  return gRuntimeServices->set_variable(const_cast<CHAR16*>(name), &guid, variable.attributes,
                                        variable.size, variable.data) == EFI_SUCCESS;
}

// ---- Linking

EFI_STATUS StartCable() {
  CABLE_CLIENT_PROTOCOL* cable = gSession.clients.cable;
  FreeLinkHandles(&gCableHandles);
  EFI_STATUS status = cable->device_handle(cable, &gCableHandles.count, &gCableHandles.handles);
  if (EFI_ERROR(status)) return status;
  FreeAndNull(&gSession.address_info.route_table);
  gSession.link_handle_index = 0;
  status = cable->start(cable, LinkHandle(gCableHandles), &gSession.address_info);
  if (EFI_ERROR(status) && gCableHandles.count == 2) {
    gSession.link_handle_index = 1;
    status = cable->start(cable, LinkHandle(gCableHandles), &gSession.address_info);
  }
  return status;
}

void StopPppoe() {
  if (gPppoeService == nullptr || gSession.clients.pppoe == nullptr) return;
  gSession.clients.pppoe->pppoe_stop(gSession.clients.pppoe, gPppoeService);
  gPppoeService = nullptr;
}

// The low byte of each character, at most the field's room, terminated.
void Narrow(const CHAR16* text, char* field) {
  UINTN length = 0;
  for (; text != nullptr && length + 1 < kPppoeTextBytes && text[length] != 0; ++length) {
    field[length] = static_cast<char>(text[length] & 0xFF);
  }
  field[length] = '\0';
}

// Init and discovery on the handle at the session's link handle index; a running service is stopped
// first.
EFI_STATUS PppoeDiscover() {
  PPPOE_CLIENT_PROTOCOL* pppoe = gSession.clients.pppoe;
  StopPppoe();
  EFI_STATUS status =
      pppoe->pppoe_init(pppoe, LinkHandle(gPppoeHandles), &gPppoeService, gSession.pppoe_config);
  if (EFI_ERROR(status)) return status;
  return pppoe->discovery(pppoe, gPppoeService);
}

EFI_STATUS PppoeSession() {
  uint8_t address[4] = {};
  uint8_t dns[4] = {};
  const EFI_STATUS status =
      gSession.clients.pppoe->session(gSession.clients.pppoe, gPppoeService, address, dns);
  if (status == EFI_SUCCESS) {
    std::memcpy(gSession.pppoe_local_ip.addr, address, sizeof(address));
    std::memcpy(gSession.dns_server_from_link.addr, dns, sizeof(dns));
  }
  return status;
}

EFI_STATUS StartPppoe() {
  PPPOE_CLIENT_PROTOCOL* pppoe = gSession.clients.pppoe;
  if (pppoe == nullptr) return EFI_UNSUPPORTED;
  FreeLinkHandles(&gPppoeHandles);
  EFI_STATUS status = pppoe->device_handle(pppoe, &gPppoeHandles.count, &gPppoeHandles.handles);
  if (EFI_ERROR(status)) return status;
  FreeAndNull(&gSession.pppoe_config);
  gSession.pppoe_config = static_cast<PPPOE_CONFIG*>(AllocZeroedBuffer(sizeof(PPPOE_CONFIG)));
  if (gSession.pppoe_config == nullptr) return EFI_OUT_OF_RESOURCES;
  Narrow(gAccountText, gSession.pppoe_config->login_name);
  Narrow(gPasswordText, gSession.pppoe_config->password);
  const bool two_ports = gPppoeHandles.count == 2;
  gSession.link_handle_index = 0;
  status = PppoeDiscover();
  if (EFI_ERROR(status) && two_ports) {
    gSession.link_handle_index = 1;
    status = PppoeDiscover();
  }
  if (EFI_ERROR(status)) return status;
  status = PppoeSession();
  if (EFI_ERROR(status) && two_ports && gSession.link_handle_index == 0) {
    gSession.link_handle_index = 1;
    status = PppoeDiscover();
    if (status == EFI_SUCCESS) status = PppoeSession();
  }
  return status;
}

EFI_IPv4_ADDRESS FixedAddress(UINTN group) {
  CHAR16 text[16] = {};
  const uint16_t* octets = &gFixedIpFields[group * 4];
  SPrintWide(text, std::size(text), u"%d.%d.%d.%d", octets[0], octets[1], octets[2], octets[3]);
  EFI_IPv4_ADDRESS address = {};
  gSession.clients.http->str_to_ipv4(text, &address);
  return address;
}

EFI_STATUS SetFixedAddress() {
  gSession.http_station_ip = FixedAddress(0);
  gSession.subnet_mask = FixedAddress(1);
  gSession.gateway_ip = FixedAddress(2);
  gSession.dns_server_from_link = FixedAddress(3);
  FreeAndNull(&gSession.address_info.route_table);
  auto* route = static_cast<EFI_IP4_ROUTE_TABLE*>(AllocZeroedBuffer(sizeof(EFI_IP4_ROUTE_TABLE)));
  if (route == nullptr) return EFI_OUT_OF_RESOURCES;
  route->gateway_address = gSession.gateway_ip;
  gSession.address_info.station_address = gSession.http_station_ip;
  gSession.address_info.subnet_mask = gSession.subnet_mask;
  gSession.address_info.route_table_size = 1;
  gSession.address_info.route_table = route;
  return EFI_SUCCESS;
}

EFI_STATUS BringLinkUp() {
  switch (gSession.connection_type) {
    case kConnectionDhcp:
      return StartCable();
    case kConnectionPppoe:
      return StartPppoe();
    case kConnectionFixedIp:
      return SetFixedAddress();
    default:
      return EFI_UNSUPPORTED;
  }
}

// Which resolver to ask, from where, and with which mask.
void ChooseResolver() {
  switch (gSession.connection_type) {
    case kConnectionDhcp:
      gDnsServerIp = gNetUpdateSettings.public_resolver;
      gStationIp = gSession.address_info.station_address;
      gSession.subnet_mask = gSession.address_info.subnet_mask;
      break;
    case kConnectionPppoe:
      gDnsServerIp = gSession.dns_server_from_link;
      gStationIp = gSession.pppoe_local_ip;
      gSession.subnet_mask = {{255, 255, 255, 255}};
      break;
    default:
      gDnsServerIp = gSession.dns_server_from_link;
      gStationIp = gSession.http_station_ip;
      break;
  }
  gSession.dns_retries = 0;
}

NET_ADDRESS_INFO* LinkRoutes() {
  return gSession.connection_type == kConnectionPppoe ? nullptr : &gSession.address_info;
}

// Resolves gSession.index_host into gRemoteIp; a silent resolver gives way to the public one twice.
EFI_STATUS ResolveIndexHost() {
  DNS_CLIENT_PROTOCOL* dns = gSession.clients.dns;
  for (;;) {
    FreeDnsSession(&gDnsSession);
    EFI_STATUS status = dns->dns_init(dns, &gDnsSession, gSession.subnet_mask);
    if (EFI_ERROR(status)) return status;
    status = dns->dns_connect(dns, LinkHandle(gDnsHandles), LinkRoutes(), gDnsSession);
    if (EFI_ERROR(status)) return status;
    // An earlier answer must never stand in for this one.
    gRemoteIp = {};
    status = dns->get_ip_by_name(dns, gDnsSession, gSession.index_host);
    if (status == EFI_TIMEOUT && gSession.dns_retries < kDnsRetryLimit) {
      ++gSession.dns_retries;
      gDnsServerIp = gNetUpdateSettings.public_resolver;
      continue;
    }
    // A reply that names no address is a failure like any other.
    if (status == kDnsReplyUnusable) return EFI_NOT_FOUND;
    return status;
  }
}

EFI_STATUS ConnectHttp() {
  HTTP_CLIENT_PROTOCOL* http = gSession.clients.http;
  FreeLinkHandles(&gHttpHandles);
  EFI_STATUS status = http->device_handle(http, &gHttpHandles.count, &gHttpHandles.handles);
  if (EFI_ERROR(status)) return status;
  EFI_IPv4_ADDRESS station = gSession.http_station_ip;
  EFI_IPv4_ADDRESS mask = gSession.subnet_mask;
  if (gSession.connection_type == kConnectionDhcp) {
    station = gSession.address_info.station_address;
    mask = gSession.address_info.subnet_mask;
  } else if (gSession.connection_type == kConnectionPppoe) {
    station = gSession.pppoe_local_ip;
    http->str_to_ipv4(u"255.255.255.255", &mask);
  }
  FreeHttpSession(&http->session);
  status = http->http_init(http, &http->session, station, mask);
  if (EFI_ERROR(status)) return status;
  status = http->http_connect(http, LinkHandle(gHttpHandles), LinkRoutes(), http->session);
  gSession.clients.download->session = http->session;
  return status;
}

void TakeLinkDown() {
  const uint8_t type = gSession.connected != 0 ? gSession.connected_type : gSession.connection_type;
  if (type == kConnectionDhcp && gSession.clients.cable != nullptr) {
    gSession.clients.cable->stop(gSession.clients.cable);
  } else if (type == kConnectionPppoe) {
    StopPppoe();
  }
  if (gSession.clients.http != nullptr) {
    FreeHttpSession(&gSession.clients.http->session);
    if (gSession.clients.download != nullptr) gSession.clients.download->session = nullptr;
  }
  FreeDnsSession(&gDnsSession);
}

// ---- The index

// A path that may stand in the request line: printable, without blanks.
bool IsRequestPath(const CHAR16* text) {
  for (; *text != 0; ++text) {
    if (*text <= u' ' || *text >= 0x7F) return false;
  }
  return true;
}

UINTN Length(const CHAR16* text) {
  UINTN length = 0;
  while (text != nullptr && text[length] != 0) ++length;
  return length;
}

// The session's download path = directory "/" name; false when it would not fit or is no request
// path.
bool SetDownloadPath(const IDEX_DATA& entry) {
  const UINTN directory = Length(entry.rom_path);
  const UINTN name = Length(entry.name);
  if (entry.name == nullptr || name == 0 || directory + 1 + name + 1 > kDownloadPathCharacters) {
    return false;
  }
  SPrintWide(gSession.download_path, kDownloadPathCharacters, u"%s/%s",
             entry.rom_path != nullptr ? entry.rom_path : u"", entry.name);
  return IsRequestPath(gSession.download_path);
}

uint64_t RunningVersion() {
  CHAR16 text[8] = {};
  SPrintWide(text, std::size(text), u"%a%a", gNetUpdateSettings.release_major,
             gNetUpdateSettings.release_minor);
  uint64_t version = 0;
  for (const CHAR16* c = text; *c >= u'0' && *c <= u'9'; ++c) version = version * 10 + (*c - u'0');
  return version;
}

void ShowOffer(const IDEX_DATA& entry) {
  SetWizardItemText(kStrOfferFileName, entry.name, gNetworkWizardRoot, kWizardOfferFileLabel);
  ShowWizardOn(kWizardOfferPage, kWizardOfferOkButton);
  SetWizardItemVisible(kWizardDownloadingLabel, false);
}

// The flash window's Internet button says whether the link is up.
void SetInternetButton(uint16_t source_token) {
  CHAR16* text = GetHiiString(gEngineHiiHandle, source_token, nullptr);
  FormatHiiString(gEngineHiiHandle, kStrFlashInternetButton, u"%s", text != nullptr ? text : u"");
  FreePoolBuffer(text);
  ITEM_NODE* button = FindNodeByOwnId(ReturnWindow(), kInternetButtonOwnId);
  if (button == nullptr) return;
  RaiseUpdateLevel(button, kUpdateValue);
  ApplyNodeUpdates(button);
}

// ---- Download and flash

// The resident service's verdict, before any byte of the download reaches a drive.
EFI_STATUS VerifyDownloadedImage(const void* image, UINTN size) {
  FLASH_IMAGE_INFO info = {};
  return gOnlineFlashSteps.verify_image(ByteSpan(static_cast<const uint8_t*>(image), size), &info);
}

// "\" becomes "/" and the path is narrowed to ASCII.
void RequestPath(char* path, UINTN capacity) {
  UINTN at = 0;
  for (; at + 1 < capacity && gSession.download_path[at] != 0; ++at) {
    const CHAR16 c = gSession.download_path[at] == u'\\' ? u'/' : gSession.download_path[at];
    path[at] = static_cast<char>(c & 0x7F);
  }
  path[at] = '\0';
}

void ShowFlashMessage(uint16_t title, const CHAR16* text) {
  ShowMessageText(title, text, kMessageBoxOk, nullptr);
}

// Loads the capsule's flash driver and verifies the image with it; false after telling the user
// why, with the resident service back in place.
bool CheckImage(ByteSpan capsule, FLASH_IMAGE_INFO* info) {
  const EFI_STATUS loaded = gOnlineFlashSteps.load_flash_driver(capsule);
  if (EFI_ERROR(loaded)) {
    if (loaded == EFI_NOT_FOUND) {
      ShowMessageTokens(kStrFlashErrorTitle, kStrFlashNotUefiBios, kMessageBoxOk, nullptr);
    } else {
      ShowFlashMessage(kStrFlashErrorTitle, kNotProperBios);
    }
    return false;
  }
  if (EFI_ERROR(gOnlineFlashSteps.verify_image(capsule, info))) {
    gOnlineFlashSteps.restore_flash_service();
    ShowFlashMessage(kStrFlashErrorTitle, kNotProperBios);
    return false;
  }
  return true;
}

bool ConfirmFlash(const FLASH_IMAGE_INFO& info) {
  if (gOnlineFlashSteps.show_firmware_info != nullptr) gOnlineFlashSteps.show_firmware_info();
  CHAR16 question[kVersionQuestionCharacters] = {};
  SPrintWide(question, std::size(question), u"%s\n%s\n  Model: %a\n  Ver. %a%a\n  Date: %a",
             u"Download successfully!", u"BIOS information:", info.model, info.version_major,
             info.version_minor, info.date);
  uint8_t answer = kAnswerNo;
  ShowMessageText(kStrFlashUpdateTitle, question, kMessageBoxYesNo, &answer);
  return answer == kAnswerYes;
}

void Flash(ByteSpan capsule) {
  ShowNodeTree(ReturnWindow(), nullptr);
  PumpOnePass();
  CHAR16 error[kFlashErrorCharacters] = {};
  if (gOnlineFlashSteps.flash_image(capsule, error, std::size(error)) == EFI_SUCCESS) {
    gOnlineFlashSteps.reset_after_flash();
    return;
  }
  gOnlineFlashSteps.restore_flash_service();
  CHAR16 text[kFlashErrorCharacters + 32] = {};
  SPrintWide(text, std::size(text), u"BIOS update failed!\n%s", error);
  ShowFlashMessage(kStrFlashErrorTitle, text);
  PumpOnePass();
}

void EFIAPI DownloadProgressTimer(EFI_EVENT, void* context) {
  auto* progress = static_cast<DOWNLOAD_PROGRESS*>(context);
  DOWNLOAD_CLIENT_PROTOCOL* download = gSession.clients.download;
  const UINTN shown = progress->percent;
  if (download != nullptr && download->get_progress != nullptr) {
    uint64_t total = 0;
    uint64_t received = 0;
    download->get_progress(download, &total, &received);
    if (total != 0) progress->percent = static_cast<UINTN>(received * 100 / total);
  }
  // A pass paints the screen, which on a slow machine takes longer than the period: only a new
  // figure is worth the time the transfer needs.
  if (progress->percent == shown) return;
  // The box's pass runs inside this notification: it draws, and leaves the input to the flow.
  const CPassDrawsOnly draws_only;
  progress->post_manager->show_post_progress_box(kProgressUpdate, progress->title, progress->text,
                                                 nullptr, progress->percent, &progress->box,
                                                 &progress->key);
}

EFI_STATUS DownloadCheckAndFlash();

}  // namespace

bool EnableNetworkStack() {
  STORED_VARIABLE stack;
  STORED_VARIABLE setup;
  if (!ReadVariable(u"NetworkStackVar", kNetworkStackVariableGuid, kNetworkStackVariableSize,
                    &stack) ||
      !ReadVariable(u"Setup", kSetupVariableGuid, kSetupNetworkByte + 1, &setup)) {
    return false;
  }
  if (stack.data[kNetworkStackEnableByte] == kNetworkStackOn &&
      setup.data[kSetupNetworkByte] == kSetupNetworkOn) {
    return true;
  }
  uint8_t answer = kAnswerNo;
  ShowMessageTokens(kStrNetworkStackTitle, kStrNetworkStackQuestion, kMessageBoxYesNo, &answer);
  if (answer != kAnswerYes) return false;
  stack.data[kNetworkStackEnableByte] = kNetworkStackOn;
  setup.data[kSetupNetworkByte] = kSetupNetworkOn;
  if (!WriteVariable(u"NetworkStackVar", kNetworkStackVariableGuid, stack) ||
      !WriteVariable(u"Setup", kSetupVariableGuid, setup)) {
    return false;
  }
  uint8_t flag = kEnterFlashUtility;
  if (gRuntimeServices->set_variable(const_cast<CHAR16*>(u"DudezIdUzored"),
                                     &kFlashUpdateRequestGuid,
                                     EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS,
                                     sizeof(flag), &flag) != EFI_SUCCESS) {
    return false;
  }
  gRuntimeServices->reset_system(EfiResetCold, EFI_SUCCESS, 0, nullptr);
  return false;
}

EFI_STATUS StartInternetUpdate(ITEM_RECORD*, INTN) {
  if (!EnableNetworkStack()) return EFI_SUCCESS;
  uint8_t server = kPrimaryServerFlag;
  UINTN size = sizeof(server);
  const EFI_STATUS read = gRuntimeServices->get_variable(
      const_cast<CHAR16*>(u"FTMActiveFlag"), &kSetupUtilityVariableGuid, nullptr, &size, &server);
  const bool primary = EFI_ERROR(read) || server == kPrimaryServerFlag;
  gSession.index_host =
      primary ? gNetUpdateSettings.primary_host : gNetUpdateSettings.secondary_host;

  if (!AllocateWizardTexts()) return EFI_OUT_OF_RESOURCES;
  // The flash window is the wizard's return.
  ITEM_NODE* const shown = ShownWindow();
  if (shown != nullptr && shown != gNetworkWizardRoot) SetReturnWindow(shown, ReturnFocus());
  BuildNetworkWizard();
  if (gNetworkWizardRoot == nullptr) return EFI_OUT_OF_RESOURCES;
  ShowWizardOn(kWizardTypePage, kWizardDhcpButton);
  if (gSession.connected == 1) CheckLatestBiosVersion();
  return EFI_SUCCESS;
}

EFI_STATUS InstallNetworkClientProtocols() {
  if (gSession.client_handle == nullptr) {
    gDnsClientProtocol.image_handle = gImageHandle;
    gHttpClientProtocol.image_handle = gImageHandle;
    gPppoeClientProtocol.image_handle = gImageHandle;
    gCableClientProtocol.image_handle = gImageHandle;
    const EFI_STATUS status = gBootServices->install_multiple_protocol_interfaces(
        &gSession.client_handle, &kDnsClientProtocolGuid, &gDnsClientProtocol,
        &kHttpClientProtocolGuid, &gHttpClientProtocol, &kPppoeClientProtocolGuid,
        &gPppoeClientProtocol, &kCableClientProtocolGuid, &gCableClientProtocol,
        &kDownloadClientProtocolGuid, &gDownloadClientProtocol, nullptr);
    if (EFI_ERROR(status)) {
      gSession.client_handle = nullptr;
      return status;
    }
    gDnsClientProtocol.client_handle = gSession.client_handle;
    gHttpClientProtocol.client_handle = gSession.client_handle;
    gPppoeClientProtocol.client_handle = gSession.client_handle;
  }
  const auto open = [](const EFI_GUID& guid, void** interface) {
    const EFI_STATUS status =
        gBootServices->open_protocol(gSession.client_handle, &guid, interface, gImageHandle,
                                     gSession.client_handle, EFI_OPEN_PROTOCOL_BY_DRIVER);
    // Already ours from an earlier run.
    if (status == EFI_ALREADY_STARTED) return EFI_SUCCESS;
    return status;
  };
  EFI_STATUS status = open(kDnsClientProtocolGuid, reinterpret_cast<void**>(&gSession.clients.dns));
  if (status == EFI_SUCCESS) {
    status = open(kHttpClientProtocolGuid, reinterpret_cast<void**>(&gSession.clients.http));
  }
  if (status == EFI_SUCCESS) {
    status = open(kPppoeClientProtocolGuid, reinterpret_cast<void**>(&gSession.clients.pppoe));
  }
  if (status == EFI_SUCCESS) {
    status = open(kCableClientProtocolGuid, reinterpret_cast<void**>(&gSession.clients.cable));
  }
  if (status == EFI_SUCCESS) {
    status =
        open(kDownloadClientProtocolGuid, reinterpret_cast<void**>(&gSession.clients.download));
  }
  return status;
}

EFI_STATUS ConnectNetwork() {
  if (gSession.clients.dns == nullptr || gSession.clients.http == nullptr ||
      gSession.clients.cable == nullptr || gSession.clients.download == nullptr) {
    AbortNetworkUpdate(kAbortLink);
    return EFI_NOT_READY;
  }
  EFI_STATUS status = BringLinkUp();
  if (EFI_ERROR(status)) {
    NetDebugPrint(kNetDebugError, u"Link Status = %r\n", status);
    // A PPPoE failure past discovery has already reached the server.
    AbortNetworkUpdate(gSession.connection_type == kConnectionPppoe && gPppoeService != nullptr
                           ? kAbortConnection
                           : kAbortLink);
    return status;
  }
  ChooseResolver();
  FreeLinkHandles(&gDnsHandles);
  status = gSession.clients.dns->dns_device_handle(gSession.clients.dns, &gDnsHandles.count,
                                                   &gDnsHandles.handles);
  if (EFI_ERROR(status)) {
    AbortNetworkUpdate(kAbortConnection);
    return status;
  }
  status = ResolveIndexHost();
  if (EFI_ERROR(status)) {
    NetDebugPrint(kNetDebugError, u"GetIPbyName Status = %r\n", status);
    // The fixed-address page reports its own failure.
    if (gSession.connection_type != kConnectionFixedIp) AbortNetworkUpdate(kAbortConnection);
    return status;
  }
  status = ConnectHttp();
  if (EFI_ERROR(status)) {
    NetDebugPrint(kNetDebugError, u"HTTPConnect Status = %r\n", status);
    AbortNetworkUpdate(kAbortConnection);
    return status;
  }
  FreeAllLinkHandles();
  gSession.connected = 1;
  gSession.connected_type = gSession.connection_type;
  return EFI_SUCCESS;
}

void CheckLatestBiosVersion() {
  const bool primary = gSession.index_host != gNetUpdateSettings.secondary_host;
  char path[kIndexPathCharacters] = {};
  const char* parts[] = {
      gNetUpdateSettings.index_root,
      primary ? gNetUpdateSettings.primary_index_folder : gNetUpdateSettings.secondary_index_folder,
      gBuildSettings->board_model, gNetUpdateSettings.index_extension};
  UINTN at = 0;
  for (const char* part : parts) {
    for (; part != nullptr && *part != 0 && at + 1 < sizeof(path); ++part) path[at++] = *part;
  }
  HTTP_CLIENT_PROTOCOL* http = gSession.clients.http;
  if (http == nullptr || http->session == nullptr ||
      http->get_idx(http, http->session, gSession.index_host, path) != EFI_SUCCESS) {
    AbortNetworkUpdate(kAbortIndex);
    return;
  }
  SetInternetButton(kStrInternetOnline);
  HTTP_SESSION* session = http->session;
  // A page without a complete release (a portal's, say) is no index.
  if (session->idex_data == nullptr || session->entry_count == 0) {
    AbortNetworkUpdate(kAbortIndex);
    return;
  }
  const IDEX_DATA& newest = session->idex_data[0];
  if (RunningVersion() >= newest.version) {
    AbortNetworkUpdate(kAbortUpToDate);
    return;
  }
  if (!SetDownloadPath(newest)) {
    NetDebugPrint(kNetDebugError, u"Refused download path\n");
    AbortNetworkUpdate(kAbortIndex);
    return;
  }
  ShowOffer(newest);
}

void AbortNetworkUpdate(uint8_t kind) {
  uint16_t title = kStrConnectionFailed;
  uint16_t text = kStrConnectionFailedText;
  if (kind == kAbortIndex || kind == kAbortDownload) {
    title = kStrFileNotFound;
    text = kStrServerConnectionFailed;
  } else if (kind == kAbortUpToDate) {
    title = kStrUpToDateTitle;
    text = kStrUpToDateText;
  }
  // The handle lists are only read while connecting.
  FreeAllLinkHandles();
  UpdateItemTextFromToken(kStrResultTitle, u"%s", gNetworkWizardRoot, kWizardResultTitle, title);
  UpdateItemTextFromToken(kStrResultText, u"%s", gNetworkWizardRoot, kWizardResultText, text);
  if (kind == kAbortConnection || kind == kAbortIndex || kind == kAbortDownload) {
    TakeLinkDown();
    if (gSession.connected != 0) {
      SetInternetButton(kStrInternetOffline);
      gSession.connected = 0;
    }
  }
  ShowWizardOn(kWizardResultPage, kWizardResultOkButton);
}

EFI_STATUS DownloadAndFlashBios(ITEM_RECORD*, INTN) {
  // The passes that keep the screen alive also read keys: an OK pressed again meanwhile must not
  // start a second download.
  static bool running = false;
  if (running) return EFI_ALREADY_STARTED;
  running = true;
  const EFI_STATUS status = DownloadCheckAndFlash();
  running = false;
  return status;
}

namespace {

void FreeDownload(HTTP_SESSION* session) {
  FreeAndNull(&session->rom);
  session->rom_size = 0;
  FreeAndNull(&session->body);
  session->zip_rom_size = 0;
}

EFI_STATUS DownloadCheckAndFlash() {
  SetWizardItemVisible(kWizardDownloadingLabel, true);
  PumpOnePass();
  char path[kDownloadPathCharacters] = {};
  RequestPath(path, sizeof(path));
  DOWNLOAD_CLIENT_PROTOCOL* download = gSession.clients.download;
  if (download == nullptr || download->session == nullptr) {
    AbortNetworkUpdate(kAbortDownload);
    return EFI_NOT_READY;
  }
  download->session->verify_image = VerifyDownloadedImage;
  ShowDownloadProgress(1, u"Vorn Network", u"Downloading file from the internet...");
  void* image = nullptr;
  UINTN size = 0;
  const EFI_STATUS status =
      download->download_file(download, gSession.index_host, path, 1, 1, &image, &size);
  ShowDownloadProgress(0, nullptr, nullptr);
  if (EFI_ERROR(status)) {
    NetDebugPrint(kNetDebugError, u"Download_File Status = %r\n", status);
    AbortNetworkUpdate(kAbortDownload);
    return status;
  }
  // A member named as a path or as anything but a capsule is no firmware of ours.
  if (!IsPlainCapsuleName(gStg2BackupFileNames1[0].file_name)) {
    FreeDownload(download->session);
    ShowMessageTokens(kStrFlashErrorTitle, kStrFlashNotUefiBios, kMessageBoxOk, nullptr);
    ShowNodeTree(ReturnWindow(), nullptr);
    return EFI_SECURITY_VIOLATION;
  }
  const ByteSpan capsule(static_cast<const uint8_t*>(image), size);
  FLASH_IMAGE_INFO info = {};
  if (CheckImage(capsule, &info)) {
    if (ConfirmFlash(info)) {
      Flash(capsule);
    } else {
      gOnlineFlashSteps.restore_flash_service();
    }
  }
  // Whatever ended the step, the image and the archive are not kept.
  FreeDownload(download->session);
  ShowNodeTree(ReturnWindow(), nullptr);
  return EFI_SUCCESS;
}

}  // namespace

EFI_STATUS ShowDownloadProgress(uint8_t open, const CHAR16* title, const CHAR16* text) {
  if (gProgress.open && open == 0) {
    gProgress.post_manager->show_post_progress_box(kProgressClose, gProgress.title, gProgress.text,
                                                   nullptr, gProgress.percent, &gProgress.box,
                                                   &gProgress.key);
    gBootServices->close_event(gProgress.timer);
    gProgress.timer = nullptr;
    gProgress.open = false;
    return EFI_SUCCESS;
  }
  if (gProgress.open || open != 1) return EFI_INVALID_PARAMETER;
  EFI_STATUS status = gBootServices->locate_protocol(
      &kPostManagerProtocolGuid, nullptr, reinterpret_cast<void**>(&gProgress.post_manager));
  if (EFI_ERROR(status)) return status;
  gProgress.title = title;
  gProgress.text = text;
  gProgress.percent = 0;
  gProgress.post_manager->show_post_progress_box(kProgressOpen, title, text, nullptr, 0,
                                                 &gProgress.box, &gProgress.key);
  status = gBootServices->create_event(EVT_TIMER | EVT_NOTIFY_SIGNAL, TPL_CALLBACK,
                                       DownloadProgressTimer, &gProgress, &gProgress.timer);
  if (EFI_ERROR(status)) {
    gProgress.post_manager->show_post_progress_box(kProgressClose, title, text, nullptr, 0,
                                                   &gProgress.box, &gProgress.key);
    return status;
  }
  status = gBootServices->set_timer(gProgress.timer, TimerPeriodic, kProgressPeriod100ns);
  gProgress.open = true;
  return status;
}

void UpdateItemTextFromToken(uint16_t destination_token, const CHAR16* format, ITEM_NODE* root,
                             int32_t view_id, uint16_t source_token) {
  CHAR16* source = GetHiiString(gEngineHiiHandle, source_token, nullptr);
  FormatHiiString(gEngineHiiHandle, destination_token, format, source != nullptr ? source : u"");
  FreePoolBuffer(source);
  ITEM_NODE* node = FindNodeById(root, view_id);
  if (node == nullptr) return;
  RaiseUpdateLevel(node, kUpdateValue);
  ApplyNodeUpdates(node);
}

const UPDATE_SESSION& UpdateSession() { return gSession; }

void ChooseConnection(uint8_t type) { gSession.connection_type = type; }

void UseLinkHandle(uint8_t index) { gSession.link_handle_index = index; }
