// The session record that the setup utility's PPPoE client publishes while its link is up: the
// two ends' addresses and the session id that IPv4 frames must carry. Its layout is fixed by the
// publisher, with its mixed byte orders.
#pragma once

#include <cstddef>
#include <cstdint>

#include "uefi/base.h"

inline constexpr EFI_GUID kPppoeSessionRecordGuid = {
    0xa9ed37bf, 0x4a20, 0x469b, {0x86, 0xc2, 0xb9, 0x0f, 0xb6, 0xf3, 0xf7, 0xf4}};

#pragma pack(push, 1)
struct PPPOE_SESSION_RECORD {
  uint8_t valid;  // 1 while the session is up.
  uint8_t client_address[6];
  uint8_t server_address[6];
  uint8_t reserved;
  uint16_t ether_type;  // Host order.
  uint8_t version_type;
  uint8_t code;
  uint8_t session_id[2];  // As on the wire.
  uint16_t ppp_protocol;  // Host order.
};
#pragma pack(pop)
static_assert(offsetof(PPPOE_SESSION_RECORD, server_address) == 7);
static_assert(offsetof(PPPOE_SESSION_RECORD, ether_type) == 14);
static_assert(offsetof(PPPOE_SESSION_RECORD, session_id) == 18);
static_assert(offsetof(PPPOE_SESSION_RECORD, ppp_protocol) == 20);
static_assert(sizeof(PPPOE_SESSION_RECORD) == 22);
