// The UDP4 protocol: one datagram endpoint, made as a child of the UDP4 service binding.
#pragma once

#include <cstddef>

#include "uefi/base.h"
#include "uefi/ip4.h"

struct EFI_MANAGED_NETWORK_CONFIG_DATA;
struct EFI_SIMPLE_NETWORK_MODE;

inline constexpr EFI_GUID kUdp4ProtocolGuid = {
    0x3ad9df29, 0x4501, 0x478d, {0xb1, 0xf8, 0x7f, 0x7f, 0xe7, 0x0e, 0x50, 0xf3}};

struct EFI_UDP4_CONFIG_DATA {
  BOOLEAN accept_broadcast;
  BOOLEAN accept_promiscuous;
  BOOLEAN accept_any_port;
  BOOLEAN allow_duplicate_port;
  uint8_t type_of_service;
  uint8_t time_to_live;
  BOOLEAN do_not_fragment;
  uint32_t receive_timeout;
  uint32_t transmit_timeout;
  BOOLEAN use_default_address;
  EFI_IPv4_ADDRESS station_address;
  EFI_IPv4_ADDRESS subnet_mask;
  uint16_t station_port;
  EFI_IPv4_ADDRESS remote_address;
  uint16_t remote_port;
};
static_assert(offsetof(EFI_UDP4_CONFIG_DATA, receive_timeout) == 8);
static_assert(offsetof(EFI_UDP4_CONFIG_DATA, use_default_address) == 16);
static_assert(offsetof(EFI_UDP4_CONFIG_DATA, station_address) == 17);
static_assert(offsetof(EFI_UDP4_CONFIG_DATA, station_port) == 26);
static_assert(offsetof(EFI_UDP4_CONFIG_DATA, remote_address) == 28);
static_assert(offsetof(EFI_UDP4_CONFIG_DATA, remote_port) == 32);
static_assert(sizeof(EFI_UDP4_CONFIG_DATA) == 36);

struct EFI_UDP4_SESSION_DATA {
  EFI_IPv4_ADDRESS source_address;
  uint16_t source_port;
  EFI_IPv4_ADDRESS destination_address;
  uint16_t destination_port;
};
static_assert(offsetof(EFI_UDP4_SESSION_DATA, destination_address) == 6);
static_assert(sizeof(EFI_UDP4_SESSION_DATA) == 12);

struct EFI_UDP4_FRAGMENT_DATA {
  uint32_t fragment_length;
  void* fragment_buffer;
};
static_assert(sizeof(EFI_UDP4_FRAGMENT_DATA) == 16);

struct EFI_UDP4_RECEIVE_DATA {
  EFI_TIME time_stamp;
  EFI_EVENT recycle_signal;
  EFI_UDP4_SESSION_DATA udp_session;
  uint32_t data_length;
  uint32_t fragment_count;
  EFI_UDP4_FRAGMENT_DATA fragment_table[1];
};
static_assert(offsetof(EFI_UDP4_RECEIVE_DATA, recycle_signal) == 16);
static_assert(offsetof(EFI_UDP4_RECEIVE_DATA, data_length) == 36);
static_assert(offsetof(EFI_UDP4_RECEIVE_DATA, fragment_table) == 48);
static_assert(sizeof(EFI_UDP4_RECEIVE_DATA) == 64);

struct EFI_UDP4_TRANSMIT_DATA {
  EFI_UDP4_SESSION_DATA* udp_session_data;
  EFI_IPv4_ADDRESS* gateway_address;
  uint32_t data_length;
  uint32_t fragment_count;
  EFI_UDP4_FRAGMENT_DATA fragment_table[1];
};
static_assert(offsetof(EFI_UDP4_TRANSMIT_DATA, data_length) == 16);
static_assert(offsetof(EFI_UDP4_TRANSMIT_DATA, fragment_table) == 24);
static_assert(sizeof(EFI_UDP4_TRANSMIT_DATA) == 40);

struct EFI_UDP4_COMPLETION_TOKEN {
  EFI_EVENT event;
  EFI_STATUS status;
  union {
    EFI_UDP4_RECEIVE_DATA* rx_data;
    EFI_UDP4_TRANSMIT_DATA* tx_data;
  } packet;
};
static_assert(sizeof(EFI_UDP4_COMPLETION_TOKEN) == 24);

struct EFI_UDP4_PROTOCOL;

using EFI_UDP4_GET_MODE_DATA = EFI_STATUS(EFIAPI*)(EFI_UDP4_PROTOCOL* self,
                                                   EFI_UDP4_CONFIG_DATA* udp4_config_data,
                                                   EFI_IP4_MODE_DATA* ip4_mode_data,
                                                   EFI_MANAGED_NETWORK_CONFIG_DATA* mnp_config_data,
                                                   EFI_SIMPLE_NETWORK_MODE* snp_mode_data);
using EFI_UDP4_CONFIGURE = EFI_STATUS(EFIAPI*)(EFI_UDP4_PROTOCOL* self,
                                               const EFI_UDP4_CONFIG_DATA* udp_config_data);
using EFI_UDP4_GROUPS = EFI_STATUS(EFIAPI*)(EFI_UDP4_PROTOCOL* self, BOOLEAN join_flag,
                                            const EFI_IPv4_ADDRESS* multicast_address);
using EFI_UDP4_ROUTES = EFI_STATUS(EFIAPI*)(EFI_UDP4_PROTOCOL* self, BOOLEAN delete_route,
                                            const EFI_IPv4_ADDRESS* subnet_address,
                                            const EFI_IPv4_ADDRESS* subnet_mask,
                                            const EFI_IPv4_ADDRESS* gateway_address);
using EFI_UDP4_TOKEN_CALL = EFI_STATUS(EFIAPI*)(EFI_UDP4_PROTOCOL* self,
                                                EFI_UDP4_COMPLETION_TOKEN* token);
using EFI_UDP4_POLL = EFI_STATUS(EFIAPI*)(EFI_UDP4_PROTOCOL* self);

struct EFI_UDP4_PROTOCOL {
  EFI_UDP4_GET_MODE_DATA get_mode_data;
  EFI_UDP4_CONFIGURE configure;
  EFI_UDP4_GROUPS groups;
  EFI_UDP4_ROUTES routes;
  EFI_UDP4_TOKEN_CALL transmit;
  EFI_UDP4_TOKEN_CALL receive;
  EFI_UDP4_TOKEN_CALL cancel;  // A null token cancels every pending one.
  EFI_UDP4_POLL poll;
};
static_assert(sizeof(EFI_UDP4_PROTOCOL) == 64);
