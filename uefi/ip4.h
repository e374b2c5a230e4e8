// IPv4 as the standard's network protocols share it: the address and route-table records, the
// configuration and mode data of an IPv4 instance, and the IPv4 protocol itself as far as this
// driver calls it (a child is made and configured; packets go through the protocols above it).
#pragma once

#include <cstddef>

#include "uefi/base.h"

struct EFI_MANAGED_NETWORK_CONFIG_DATA;
struct EFI_SIMPLE_NETWORK_MODE;

inline constexpr EFI_GUID kIp4ProtocolGuid = {
    0x41d94cd2, 0x35b6, 0x455a, {0x82, 0x58, 0xd4, 0xe5, 0x13, 0x34, 0xaa, 0xdd}};

inline constexpr UINTN kIpv4AddressBytes = 4;

struct EFI_IPv4_ADDRESS {
  uint8_t addr[kIpv4AddressBytes];
};
static_assert(sizeof(EFI_IPv4_ADDRESS) == 4);

// One row of a route table: traffic for subnet/mask goes through the gateway (0.0.0.0: direct).
struct EFI_IP4_ROUTE_TABLE {
  EFI_IPv4_ADDRESS subnet_address;
  EFI_IPv4_ADDRESS subnet_mask;
  EFI_IPv4_ADDRESS gateway_address;
};
static_assert(sizeof(EFI_IP4_ROUTE_TABLE) == 12);

struct EFI_IP4_CONFIG_DATA {
  uint8_t default_protocol;
  BOOLEAN accept_any_protocol;
  BOOLEAN accept_icmp_errors;
  BOOLEAN accept_broadcast;
  BOOLEAN accept_promiscuous;
  BOOLEAN use_default_address;
  EFI_IPv4_ADDRESS station_address;
  EFI_IPv4_ADDRESS subnet_mask;
  uint8_t type_of_service;
  uint8_t time_to_live;
  BOOLEAN do_not_fragment;
  BOOLEAN raw_data;
  uint32_t receive_timeout;
  uint32_t transmit_timeout;
};
static_assert(offsetof(EFI_IP4_CONFIG_DATA, station_address) == 6);
static_assert(offsetof(EFI_IP4_CONFIG_DATA, type_of_service) == 14);
static_assert(offsetof(EFI_IP4_CONFIG_DATA, receive_timeout) == 20);
static_assert(sizeof(EFI_IP4_CONFIG_DATA) == 28);

struct EFI_IP4_ICMP_TYPE {
  uint8_t type;
  uint8_t code;
};
static_assert(sizeof(EFI_IP4_ICMP_TYPE) == 2);

struct EFI_IP4_MODE_DATA {
  BOOLEAN is_started;
  uint32_t max_packet_size;
  EFI_IP4_CONFIG_DATA config_data;
  BOOLEAN is_configured;
  uint32_t group_count;
  EFI_IPv4_ADDRESS* group_table;
  uint32_t route_count;
  EFI_IP4_ROUTE_TABLE* route_table;
  uint32_t icmp_type_count;
  EFI_IP4_ICMP_TYPE* icmp_type_list;
};
static_assert(offsetof(EFI_IP4_MODE_DATA, config_data) == 8);
static_assert(offsetof(EFI_IP4_MODE_DATA, is_configured) == 36);
static_assert(offsetof(EFI_IP4_MODE_DATA, group_table) == 48);
static_assert(offsetof(EFI_IP4_MODE_DATA, route_table) == 64);
static_assert(offsetof(EFI_IP4_MODE_DATA, icmp_type_list) == 80);
static_assert(sizeof(EFI_IP4_MODE_DATA) == 88);

// Packets of an IPv4 child travel in tokens this driver never builds; they stay opaque.
struct EFI_IP4_COMPLETION_TOKEN;
struct EFI_IP4_PROTOCOL;

using EFI_IP4_GET_MODE_DATA = EFI_STATUS(EFIAPI*)(EFI_IP4_PROTOCOL* self,
                                                  EFI_IP4_MODE_DATA* ip4_mode_data,
                                                  EFI_MANAGED_NETWORK_CONFIG_DATA* mnp_config_data,
                                                  EFI_SIMPLE_NETWORK_MODE* snp_mode_data);
using EFI_IP4_CONFIGURE = EFI_STATUS(EFIAPI*)(EFI_IP4_PROTOCOL* self,
                                              const EFI_IP4_CONFIG_DATA* config_data);
using EFI_IP4_GROUPS = EFI_STATUS(EFIAPI*)(EFI_IP4_PROTOCOL* self, BOOLEAN join_flag,
                                           const EFI_IPv4_ADDRESS* group_address);
using EFI_IP4_ROUTES = EFI_STATUS(EFIAPI*)(EFI_IP4_PROTOCOL* self, BOOLEAN delete_route,
                                           const EFI_IPv4_ADDRESS* subnet_address,
                                           const EFI_IPv4_ADDRESS* subnet_mask,
                                           const EFI_IPv4_ADDRESS* gateway_address);
using EFI_IP4_TOKEN_CALL = EFI_STATUS(EFIAPI*)(EFI_IP4_PROTOCOL* self,
                                               EFI_IP4_COMPLETION_TOKEN* token);
using EFI_IP4_POLL = EFI_STATUS(EFIAPI*)(EFI_IP4_PROTOCOL* self);

struct EFI_IP4_PROTOCOL {
  EFI_IP4_GET_MODE_DATA get_mode_data;
  EFI_IP4_CONFIGURE configure;
  EFI_IP4_GROUPS groups;
  EFI_IP4_ROUTES routes;
  EFI_IP4_TOKEN_CALL transmit;
  EFI_IP4_TOKEN_CALL receive;
  EFI_IP4_TOKEN_CALL cancel;
  EFI_IP4_POLL poll;
};
static_assert(sizeof(EFI_IP4_PROTOCOL) == 64);
