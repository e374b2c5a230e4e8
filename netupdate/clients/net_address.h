// The addresses the online update's clients share: the link's address record, and the station,
// resolver and server addresses that the flow and the clients hand each other.
#pragma once

#include <cstddef>

#include "uefi/ip4.h"

// What the cable client returns and what the DNS and HTTP clients take to add their routes.
struct NET_ADDRESS_INFO {
  EFI_IPv4_ADDRESS station_address;
  EFI_IPv4_ADDRESS subnet_mask;
  uint32_t route_table_size;
  EFI_IP4_ROUTE_TABLE* route_table;
};
static_assert(offsetof(NET_ADDRESS_INFO, route_table_size) == 8);
static_assert(offsetof(NET_ADDRESS_INFO, route_table) == 16);
static_assert(sizeof(NET_ADDRESS_INFO) == 24);

// The station address (the flow writes it before the DNS client starts).
extern EFI_IPv4_ADDRESS gStationIp;
// The resolver (the flow writes it before the DNS client starts).
extern EFI_IPv4_ADDRESS gDnsServerIp;
// The address of the last DNS answer; the HTTP client connects to it.
extern EFI_IPv4_ADDRESS gRemoteIp;

constexpr bool IsZeroAddress(const EFI_IPv4_ADDRESS& address) {
  return (address.addr[0] | address.addr[1] | address.addr[2] | address.addr[3]) == 0;
}
