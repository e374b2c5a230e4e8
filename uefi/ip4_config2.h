// The IPv4 configuration II protocol: the policy of an interface (static or DHCP), its addresses,
// and notifications when a piece of its configuration changes.
#pragma once

#include <cstddef>

#include "uefi/base.h"
#include "uefi/ip4.h"
#include "uefi/simple_network.h"

inline constexpr EFI_GUID kIp4Config2ProtocolGuid = {
    0x5b446ed1, 0xe30b, 0x4faa, {0x87, 0x1a, 0x36, 0x54, 0xec, 0xa3, 0x60, 0x80}};

// The standard's numbering: the policy is 1.
enum EFI_IP4_CONFIG2_DATA_TYPE : uint32_t {
  Ip4Config2DataTypeInterfaceInfo,
  Ip4Config2DataTypePolicy,
  Ip4Config2DataTypeManualAddress,
  Ip4Config2DataTypeGateway,
  Ip4Config2DataTypeDnsServer,
  Ip4Config2DataTypeMaximum,
};
static_assert(Ip4Config2DataTypePolicy == 1 && Ip4Config2DataTypeDnsServer == 4);

enum EFI_IP4_CONFIG2_POLICY : uint32_t {
  Ip4Config2PolicyStatic,
  Ip4Config2PolicyDhcp,
  Ip4Config2PolicyMax,
};
static_assert(sizeof(EFI_IP4_CONFIG2_POLICY) == 4);

inline constexpr UINTN kIp4Config2InterfaceNameCharacters = 32;

struct EFI_IP4_CONFIG2_INTERFACE_INFO {
  CHAR16 name[kIp4Config2InterfaceNameCharacters];
  uint8_t if_type;
  uint32_t hw_address_size;
  EFI_MAC_ADDRESS hw_address;
  EFI_IPv4_ADDRESS station_address;
  EFI_IPv4_ADDRESS subnet_mask;
  uint32_t route_table_size;
  EFI_IP4_ROUTE_TABLE* route_table;
};
static_assert(offsetof(EFI_IP4_CONFIG2_INTERFACE_INFO, if_type) == 64);
static_assert(offsetof(EFI_IP4_CONFIG2_INTERFACE_INFO, hw_address_size) == 68);
static_assert(offsetof(EFI_IP4_CONFIG2_INTERFACE_INFO, station_address) == 104);
static_assert(offsetof(EFI_IP4_CONFIG2_INTERFACE_INFO, route_table_size) == 112);
static_assert(offsetof(EFI_IP4_CONFIG2_INTERFACE_INFO, route_table) == 120);
static_assert(sizeof(EFI_IP4_CONFIG2_INTERFACE_INFO) == 128);

struct EFI_IP4_CONFIG2_PROTOCOL;

using EFI_IP4_CONFIG2_SET_DATA = EFI_STATUS(EFIAPI*)(EFI_IP4_CONFIG2_PROTOCOL* self,
                                                     EFI_IP4_CONFIG2_DATA_TYPE data_type,
                                                     UINTN data_size, const void* data);
using EFI_IP4_CONFIG2_GET_DATA = EFI_STATUS(EFIAPI*)(EFI_IP4_CONFIG2_PROTOCOL* self,
                                                     EFI_IP4_CONFIG2_DATA_TYPE data_type,
                                                     UINTN* data_size, void* data);
using EFI_IP4_CONFIG2_NOTIFY = EFI_STATUS(EFIAPI*)(EFI_IP4_CONFIG2_PROTOCOL* self,
                                                   EFI_IP4_CONFIG2_DATA_TYPE data_type,
                                                   EFI_EVENT event);

struct EFI_IP4_CONFIG2_PROTOCOL {
  EFI_IP4_CONFIG2_SET_DATA set_data;
  EFI_IP4_CONFIG2_GET_DATA get_data;
  EFI_IP4_CONFIG2_NOTIFY register_data_notify;
  EFI_IP4_CONFIG2_NOTIFY unregister_data_notify;
};
static_assert(sizeof(EFI_IP4_CONFIG2_PROTOCOL) == 32);
