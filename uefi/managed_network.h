// The managed network protocol: a shared raw-frame endpoint on a network interface, filtered by
// EtherType, through which link protocols below IPv4 send and receive whole frames.
#pragma once

#include <cstddef>

#include "uefi/base.h"
#include "uefi/simple_network.h"

inline constexpr EFI_GUID kManagedNetworkProtocolGuid = {
    0x7ab33a91, 0xace5, 0x4326, {0xb5, 0x72, 0xe7, 0xee, 0x33, 0xd3, 0x9f, 0x16}};

struct EFI_MANAGED_NETWORK_CONFIG_DATA {
  uint32_t received_queue_timeout_value;
  uint32_t transmit_queue_timeout_value;
  uint16_t protocol_type_filter;
  BOOLEAN enable_unicast_receive;
  BOOLEAN enable_multicast_receive;
  BOOLEAN enable_broadcast_receive;
  BOOLEAN enable_promiscuous_receive;
  BOOLEAN flush_queues_on_reset;
  BOOLEAN enable_receive_timestamps;
  BOOLEAN disable_background_polling;
};
static_assert(offsetof(EFI_MANAGED_NETWORK_CONFIG_DATA, protocol_type_filter) == 8);
static_assert(offsetof(EFI_MANAGED_NETWORK_CONFIG_DATA, disable_background_polling) == 16);
static_assert(sizeof(EFI_MANAGED_NETWORK_CONFIG_DATA) == 20);

struct EFI_MANAGED_NETWORK_RECEIVE_DATA {
  EFI_TIME timestamp;
  EFI_EVENT recycle_event;
  uint32_t packet_length;
  uint32_t header_length;
  uint32_t address_length;
  uint32_t data_length;
  BOOLEAN broadcast_flag;
  BOOLEAN multicast_flag;
  BOOLEAN promiscuous_flag;
  uint16_t protocol_type;
  void* destination_address;
  void* source_address;
  void* media_header;
  void* packet_data;
};
static_assert(offsetof(EFI_MANAGED_NETWORK_RECEIVE_DATA, recycle_event) == 16);
static_assert(offsetof(EFI_MANAGED_NETWORK_RECEIVE_DATA, protocol_type) == 44);
static_assert(offsetof(EFI_MANAGED_NETWORK_RECEIVE_DATA, packet_data) == 72);
static_assert(sizeof(EFI_MANAGED_NETWORK_RECEIVE_DATA) == 80);

struct EFI_MANAGED_NETWORK_FRAGMENT_DATA {
  uint32_t fragment_length;
  void* fragment_buffer;
};
static_assert(sizeof(EFI_MANAGED_NETWORK_FRAGMENT_DATA) == 16);

struct EFI_MANAGED_NETWORK_TRANSMIT_DATA {
  EFI_MAC_ADDRESS* destination_address;
  EFI_MAC_ADDRESS* source_address;
  uint16_t protocol_type;
  uint32_t data_length;
  uint16_t header_length;
  uint16_t fragment_count;
  EFI_MANAGED_NETWORK_FRAGMENT_DATA fragment_table[1];
};
static_assert(offsetof(EFI_MANAGED_NETWORK_TRANSMIT_DATA, data_length) == 20);
static_assert(offsetof(EFI_MANAGED_NETWORK_TRANSMIT_DATA, fragment_count) == 26);
static_assert(offsetof(EFI_MANAGED_NETWORK_TRANSMIT_DATA, fragment_table) == 32);
static_assert(sizeof(EFI_MANAGED_NETWORK_TRANSMIT_DATA) == 48);

struct EFI_MANAGED_NETWORK_COMPLETION_TOKEN {
  EFI_EVENT event;
  EFI_STATUS status;
  union {
    EFI_MANAGED_NETWORK_RECEIVE_DATA* rx_data;
    EFI_MANAGED_NETWORK_TRANSMIT_DATA* tx_data;
  } packet;
};
static_assert(sizeof(EFI_MANAGED_NETWORK_COMPLETION_TOKEN) == 24);

union EFI_IP_ADDRESS {
  uint32_t addr[4];
  uint8_t v4[4];
  uint8_t v6[16];
};
static_assert(sizeof(EFI_IP_ADDRESS) == 16);

struct EFI_MANAGED_NETWORK_PROTOCOL;

using EFI_MANAGED_NETWORK_GET_MODE_DATA = EFI_STATUS(EFIAPI*)(
    EFI_MANAGED_NETWORK_PROTOCOL* self, EFI_MANAGED_NETWORK_CONFIG_DATA* mnp_config_data,
    EFI_SIMPLE_NETWORK_MODE* snp_mode_data);
using EFI_MANAGED_NETWORK_CONFIGURE = EFI_STATUS(EFIAPI*)(
    EFI_MANAGED_NETWORK_PROTOCOL* self, const EFI_MANAGED_NETWORK_CONFIG_DATA* mnp_config_data);
using EFI_MANAGED_NETWORK_MCAST_IP_TO_MAC = EFI_STATUS(EFIAPI*)(EFI_MANAGED_NETWORK_PROTOCOL* self,
                                                                BOOLEAN ipv6_flag,
                                                                const EFI_IP_ADDRESS* ip_address,
                                                                EFI_MAC_ADDRESS* mac_address);
using EFI_MANAGED_NETWORK_GROUPS = EFI_STATUS(EFIAPI*)(EFI_MANAGED_NETWORK_PROTOCOL* self,
                                                       BOOLEAN join_flag,
                                                       const EFI_MAC_ADDRESS* mac_address);
using EFI_MANAGED_NETWORK_TOKEN_CALL = EFI_STATUS(EFIAPI*)(
    EFI_MANAGED_NETWORK_PROTOCOL* self, EFI_MANAGED_NETWORK_COMPLETION_TOKEN* token);
using EFI_MANAGED_NETWORK_POLL = EFI_STATUS(EFIAPI*)(EFI_MANAGED_NETWORK_PROTOCOL* self);

struct EFI_MANAGED_NETWORK_PROTOCOL {
  EFI_MANAGED_NETWORK_GET_MODE_DATA get_mode_data;
  EFI_MANAGED_NETWORK_CONFIGURE configure;
  EFI_MANAGED_NETWORK_MCAST_IP_TO_MAC mcast_ip_to_mac;
  EFI_MANAGED_NETWORK_GROUPS groups;
  EFI_MANAGED_NETWORK_TOKEN_CALL transmit;
  EFI_MANAGED_NETWORK_TOKEN_CALL receive;
  EFI_MANAGED_NETWORK_TOKEN_CALL cancel;
  EFI_MANAGED_NETWORK_POLL poll;
};
static_assert(sizeof(EFI_MANAGED_NETWORK_PROTOCOL) == 64);
