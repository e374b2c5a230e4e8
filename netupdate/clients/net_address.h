// The addresses the online update's clients share: the link's address record, and the station,
// resolver and server addresses that the flow and the clients hand each other.
#pragma once

#include <cstddef>

#include "netupdate/clients/net_debug.h"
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

// Adds the routes of `routes` that have a gateway through `protocol` (UDP or TCP, which both add
// a route the same way); the first refusal ends it, logged with `failure`.
template <typename PROTOCOL>
EFI_STATUS AddGatewayRoutes(PROTOCOL* protocol, const NET_ADDRESS_INFO* routes, const CHAR16* title,
                            const CHAR16* failure) {
  if (routes == nullptr) return EFI_SUCCESS;
  NetDebugPrint(kNetDebugInfo, title);
  NetDebugPrint(kNetDebugInfo, u"RouteTableSize=%x\n", routes->route_table_size);
  for (uint32_t i = 0; i < routes->route_table_size && routes->route_table != nullptr; ++i) {
    const EFI_IP4_ROUTE_TABLE& row = routes->route_table[i];
    if (IsZeroAddress(row.gateway_address)) continue;
    const EFI_STATUS status =
        protocol->routes(protocol, 0, &row.subnet_address, &row.subnet_mask, &row.gateway_address);
    if (EFI_ERROR(status)) {
      NetDebugPrint(kNetDebugError, failure, status);
      return status;
    }
  }
  return EFI_SUCCESS;
}
