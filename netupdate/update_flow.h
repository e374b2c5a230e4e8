// The online update: started from the flash utility, it makes sure the network stack is on,
// brings a link up by DHCP, PPPoE or a fixed address through the driver's own client protocols,
// resolves the update server, reads the board's index and, when a newer release exists, offers
// it; on OK it downloads and unpacks the archive, has the flash service check it, asks once more
// and flashes. Every failure ends on the wizard's result page or in a message box.
#pragma once

#include <cstdint>

#include "frontend/item_tree.h"
#include "frontend/tools/internet_update.h"
#include "netupdate/clients/cable_client.h"
#include "netupdate/clients/dns_client.h"
#include "netupdate/clients/download_client.h"
#include "netupdate/clients/http_client.h"
#include "netupdate/clients/net_address.h"
#include "netupdate/clients/pppoe_client_protocol.h"

enum ConnectionType : uint8_t {
  kConnectionNone = 0,
  kConnectionDhcp = 1,
  kConnectionPppoe = 2,
  kConnectionFixedIp = 3,
};

// How AbortNetworkUpdate reports and whether it takes the link down.
enum AbortKind : uint8_t {
  kAbortLink = 0,        // "Connection Failed."; the link stays as it is
  kAbortConnection = 1,  // "Connection Failed."; the link goes down
  kAbortIndex = 2,       // "File not found!"; the link goes down
  kAbortDownload = 3,    // "File not found!"; the link goes down
  kAbortUpToDate = 4,    // ":)"; the link stays up
};

// The archive's path on the server, in characters with the terminator.
inline constexpr UINTN kDownloadPathCharacters = 100;
// DNS time-outs after which the public resolver is asked again.
inline constexpr uint8_t kDnsRetryLimit = 2;

// The client interfaces as opened back on the client handle; null before the first install.
struct NET_CLIENTS {
  DNS_CLIENT_PROTOCOL* dns;
  HTTP_CLIENT_PROTOCOL* http;
  PPPOE_CLIENT_PROTOCOL* pppoe;
  CABLE_CLIENT_PROTOCOL* cable;
  DOWNLOAD_CLIENT_PROTOCOL* download;
};

// The online update's session: the connection the wizard chose, the link and the addresses it
// brought, the server's path and the clients on the link. The flow alone writes it; the wizard
// chooses the connection and the link's device through the calls below.
struct UPDATE_SESSION {
  uint8_t connection_type;  // ConnectionType
  uint8_t connected;
  uint8_t connected_type;
  // Which of the link's device handles is in use; the DNS and HTTP handles are taken at the same
  // place in their lists.
  uint8_t link_handle_index;
  EFI_HANDLE client_handle;
  const char* index_host;
  NET_ADDRESS_INFO address_info;
  EFI_IPv4_ADDRESS http_station_ip;
  EFI_IPv4_ADDRESS subnet_mask;
  EFI_IPv4_ADDRESS gateway_ip;
  EFI_IPv4_ADDRESS dns_server_from_link;
  EFI_IPv4_ADDRESS pppoe_local_ip;
  PPPOE_CONFIG* pppoe_config;
  uint8_t dns_retries;
  CHAR16 download_path[kDownloadPathCharacters];
  NET_CLIENTS clients;
};

const UPDATE_SESSION& UpdateSession();
// The connection the wizard chose, a ConnectionType.
void ChooseConnection(uint8_t type);
// The link's device handle to connect through, by its place in the lists.
void UseLinkHandle(uint8_t index);

// StartInternetUpdate and EnableNetworkStack (frontend/tools/internet_update.h): the network
// stack's check writes nothing unless both variables were read, and resets only after every
// write succeeded.
// Installs the five client protocols on gClientHandle once, then opens them back.
EFI_STATUS InstallNetworkClientProtocols();
// Brings the link of gConnectionType up, resolves gIndexHost and connects to it.
EFI_STATUS ConnectNetwork();
// Reads the index and shows the offer of a newer release, or the result.
void CheckLatestBiosVersion();
// Shows the result of `kind` on the wizard; the connection kinds take the link down.
void AbortNetworkUpdate(uint8_t kind);
// OK of the offer: download, check, ask and flash.
EFI_STATUS DownloadAndFlashBios(ITEM_RECORD* item, INTN argument);
// Opens (1) or closes (0) the progress box that follows the download.
EFI_STATUS ShowDownloadProgress(uint8_t open, const CHAR16* title, const CHAR16* text);
// Writes the text of `source_token` into `destination_token` with `format` and refreshes the
// node of `view_id` under `root`.
void UpdateItemTextFromToken(uint16_t destination_token, const CHAR16* format, ITEM_NODE* root,
                             int32_t view_id, uint16_t source_token);
