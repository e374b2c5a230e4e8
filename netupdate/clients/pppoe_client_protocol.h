// The PPPoE client's interface as the update flow calls it, the configuration the flow hands it,
// and the record it publishes so that the IPv4 layer can frame its packets in the session.
#pragma once

#include <cstddef>
#include <cstdint>

#include "uefi/base.h"
#include "uefi/pppoe_session_record.h"

inline constexpr EFI_GUID kPppoeClientProtocolGuid = {
    0x22f737c9, 0xf55b, 0x4daf, {0xac, 0x4e, 0xd7, 0x5e, 0xb6, 0x0f, 0xe6, 0x5a}};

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
