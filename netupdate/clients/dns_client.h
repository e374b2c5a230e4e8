// The resolver of the online update: one A query over a UDP4 child, sent to the server the flow
// chose, and the reply's address left in gRemoteIp. Transmit and receive wait at most ten
// seconds each; a receive that timed out is cancelled, and received data is always recycled.
#pragma once

#include <cstddef>

#include "netupdate/clients/dns_message.h"
#include "netupdate/clients/net_address.h"
#include "uefi/udp4.h"

inline constexpr EFI_GUID kDnsClientProtocolGuid = {
    0x523e5d4f, 0x0eea, 0x44e3, {0x95, 0x13, 0xd1, 0x5b, 0x92, 0xd2, 0x0f, 0x96}};

inline constexpr uint64_t kDnsWaitLimitMs = 10000;
// What GetIPbyName returns for a reply that names no usable address.
inline constexpr EFI_STATUS kDnsReplyUnusable = 1;

struct Udp4pack;

struct DNS_SESSION {
  NET_ADDRESS_INFO* routes;
  Udp4pack* udp;
  EFI_HANDLE image_handle;
  EFI_HANDLE client_handle;
  EFI_UDP4_CONFIG_DATA* config;
  uint16_t transaction_id;
};

struct DNS_CLIENT_PROTOCOL;

using DNS_DEVICE_HANDLE = EFI_STATUS(EFIAPI*)(DNS_CLIENT_PROTOCOL* self, UINTN* count,
                                              EFI_HANDLE** handles);
using DNS_INIT = EFI_STATUS(EFIAPI*)(DNS_CLIENT_PROTOCOL* self, DNS_SESSION** session,
                                     EFI_IPv4_ADDRESS subnet_mask);
using DNS_CONNECT = EFI_STATUS(EFIAPI*)(DNS_CLIENT_PROTOCOL* self, EFI_HANDLE device_handle,
                                        NET_ADDRESS_INFO* routes, DNS_SESSION* session);
using DNS_GET_IP_BY_NAME = EFI_STATUS(EFIAPI*)(DNS_CLIENT_PROTOCOL* self, DNS_SESSION* session,
                                               const char* host_name);
using DNS_GET_IDX_IP_BY_NAME = EFI_STATUS(EFIAPI*)(DNS_CLIENT_PROTOCOL* self, DNS_SESSION* session);

struct DNS_CLIENT_PROTOCOL {
  EFI_HANDLE image_handle;
  EFI_HANDLE client_handle;
  DNS_DEVICE_HANDLE dns_device_handle;
  DNS_INIT dns_init;
  DNS_CONNECT dns_connect;
  DNS_GET_IP_BY_NAME get_ip_by_name;
  DNS_GET_IDX_IP_BY_NAME get_idx_ip_by_name;
};
static_assert(offsetof(DNS_CLIENT_PROTOCOL, dns_device_handle) == 16);
static_assert(sizeof(DNS_CLIENT_PROTOCOL) == 56);

extern DNS_CLIENT_PROTOCOL gDnsClientProtocol;

// Releases the UDP4 child and frees the session; clears the pointer.
void FreeDnsSession(DNS_SESSION** session);
