// What the online update needs of the board maker's build settings: the update servers' names,
// the resolver used when the link names none, the pieces of the index path, how long DHCP may
// take and the PPPoE service asked for. The values live with the other build settings under
// driver/.
#pragma once

#include <cstdint>

#include "uefi/ip4.h"

struct NET_UPDATE_SETTINGS {
  // The update server when "FTMActiveFlag" is absent or 1, and the one otherwise.
  const char* primary_host;
  const char* secondary_host;
  // The index server's own name, of three labels: host, the maker's domain, the top level.
  const char* index_server_name;
  // The public resolver asked on the DHCP road and when the link's resolver stays silent.
  EFI_IPv4_ADDRESS public_resolver;
  // The index path: root, then the folder of the chosen server, the board model, the extension.
  const char* index_root;
  const char* primary_index_folder;
  const char* secondary_index_folder;
  const char* index_extension;
  // How long a DHCP lease may take to arrive, in milliseconds.
  uint32_t dhcp_limit_ms;
  // The PPPoE Service-Name asked for in discovery; an access concentrator offers only for it.
  const char* pppoe_service_name;
  // The running firmware's release, as two two-digit parts ("38" and "03" read 3803), which the
  // index's newest release must exceed to be offered.
  const char* release_major;
  const char* release_minor;
};

extern const NET_UPDATE_SETTINGS gNetUpdateSettings;
