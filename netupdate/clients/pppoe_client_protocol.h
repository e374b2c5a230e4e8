// The PPPoE client's interface as the update flow calls it, the configuration the flow hands it,
// and the record it publishes so that the IPv4 layer can frame its packets in the session.
#pragma once

#include <cstddef>
#include <cstdint>

#include "uefi/base.h"

inline constexpr EFI_GUID kPppoeClientProtocolGuid = {
    0x22f737c9, 0xf55b, 0x4daf, {0xac, 0x4e, 0xd7, 0x5e, 0xb6, 0x0f, 0xe6, 0x5a}};
// The protocol under which the session record is published, on the driver's image handle.
inline constexpr EFI_GUID kVornPppoeDataGuid = {
    0xa9ed37bf, 0x4a20, 0x469b, {0x86, 0xc2, 0xb9, 0x0f, 0xb6, 0xf3, 0xf7, 0xf4}};

inline constexpr size_t kPppoeTextBytes = 41;  // 40 ASCII characters and a terminator.

struct PPPOE_CONFIG {
  const uint8_t* service_name;  // The build setting's name, not terminated.
  uint32_t service_name_length;
  uint8_t* ac_name;
  uint32_t ac_name_length;
  uint8_t* ac_cookie;
  uint32_t ac_cookie_length;
  uint32_t discovery_retries;
  uint16_t ppp_protocol;
  uint16_t lcp_request_length;
  uint16_t mru;
  uint8_t accm_option;
  uint8_t mru_option;
  uint8_t login_name_length;
  uint8_t password_length;
  char login_name[kPppoeTextBytes];
  char password[kPppoeTextBytes];
  uint8_t peer_address[4];
  uint8_t primary_dns[4];
  uint8_t secondary_dns[4];
};
static_assert(offsetof(PPPOE_CONFIG, discovery_retries) == 44);
static_assert(offsetof(PPPOE_CONFIG, login_name) == 58);
static_assert(offsetof(PPPOE_CONFIG, peer_address) == 140);
static_assert(sizeof(PPPOE_CONFIG) == 152);

#pragma pack(push, 1)
// Read by another driver: the layout is fixed.
struct VornPppoeData {
  uint8_t valid;
  uint8_t client_address[6];
  uint8_t server_address[6];
  uint8_t reserved;
  uint16_t ether_type;    // 0x8864, host order.
  uint8_t version_type;   // 0x11.
  uint8_t code;           // 0.
  uint8_t session_id[2];  // As on the wire.
  uint16_t ppp_protocol;  // 0x0021, host order.
};
#pragma pack(pop)
static_assert(offsetof(VornPppoeData, ether_type) == 14);
static_assert(offsetof(VornPppoeData, session_id) == 18);
static_assert(sizeof(VornPppoeData) == 22);

struct PPPOE_SERVICE;
struct PPPOE_CLIENT_PROTOCOL;

using PPPOE_DEVICE_HANDLE = EFI_STATUS(EFIAPI*)(PPPOE_CLIENT_PROTOCOL* self, UINTN* count,
                                                EFI_HANDLE** handles);
using PPPOE_INIT = EFI_STATUS(EFIAPI*)(PPPOE_CLIENT_PROTOCOL* self, EFI_HANDLE controller,
                                       PPPOE_SERVICE** service, PPPOE_CONFIG* config);
using PPPOE_DISCOVERY = EFI_STATUS(EFIAPI*)(PPPOE_CLIENT_PROTOCOL* self, PPPOE_SERVICE* service);
using PPPOE_SESSION = EFI_STATUS(EFIAPI*)(PPPOE_CLIENT_PROTOCOL* self, PPPOE_SERVICE* service,
                                          uint8_t* address, uint8_t* dns);
using PPPOE_STOP = EFI_STATUS(EFIAPI*)(PPPOE_CLIENT_PROTOCOL* self, PPPOE_SERVICE* service);

struct PPPOE_CLIENT_PROTOCOL {
  EFI_HANDLE image_handle;
  EFI_HANDLE client_handle;
  PPPOE_DEVICE_HANDLE device_handle;
  PPPOE_INIT pppoe_init;
  PPPOE_DISCOVERY discovery;
  PPPOE_SESSION session;
  PPPOE_STOP pppoe_stop;
};
static_assert(offsetof(PPPOE_CLIENT_PROTOCOL, device_handle) == 16);
static_assert(sizeof(PPPOE_CLIENT_PROTOCOL) == 56);
