// The session record that the setup utility's PPPoE client publishes, as the interface of a
// protocol on its image handle, while its link is up: the two ends' addresses and the session id
// that IPv4 frames must carry, for the driver that frames them. The layout is fixed, with its
// mixed byte orders.
#pragma once

#include <cstddef>
#include <cstdint>

#include "uefi/base.h"

inline constexpr EFI_GUID kVornPppoeDataGuid = {
    0xa9ed37bf, 0x4a20, 0x469b, {0x86, 0xc2, 0xb9, 0x0f, 0xb6, 0xf3, 0xf7, 0xf4}};

#pragma pack(push, 1)
struct VornPppoeData {
  uint8_t valid;  // 1 while the session is up.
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
static_assert(offsetof(VornPppoeData, server_address) == 7);
static_assert(offsetof(VornPppoeData, ether_type) == 14);
static_assert(offsetof(VornPppoeData, session_id) == 18);
static_assert(offsetof(VornPppoeData, ppp_protocol) == 20);
static_assert(sizeof(VornPppoeData) == 22);
