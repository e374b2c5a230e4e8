// The cable client: brings a wired interface up by DHCP through its IPv4 configuration protocol
// and returns the lease's address, mask and routes. It waits until the interface holds an
// address, or gives EFI_TIMEOUT after the board's DHCP limit.
#pragma once

#include <cstddef>

#include "netupdate/clients/net_address.h"
#include "uefi/ip4_config2.h"

inline constexpr EFI_GUID kCableClientProtocolGuid = {
    0xad5308bb, 0x8507, 0x4a42, {0xa9, 0x17, 0x45, 0x37, 0x0e, 0xdb, 0xcf, 0xfb}};

struct CABLE_CLIENT_PROTOCOL;

using CABLE_DEVICE_HANDLE = EFI_STATUS(EFIAPI*)(CABLE_CLIENT_PROTOCOL* self, UINTN* count,
                                                EFI_HANDLE** handles);
using CABLE_START = EFI_STATUS(EFIAPI*)(CABLE_CLIENT_PROTOCOL* self, EFI_HANDLE controller,
                                        NET_ADDRESS_INFO* address_info);
using CABLE_STOP = EFI_STATUS(EFIAPI*)(CABLE_CLIENT_PROTOCOL* self);

struct CABLE_CLIENT_PROTOCOL {
  EFI_HANDLE image_handle;
  CABLE_DEVICE_HANDLE device_handle;
  CABLE_START start;
  CABLE_STOP stop;
};
static_assert(offsetof(CABLE_CLIENT_PROTOCOL, device_handle) == 8);
static_assert(sizeof(CABLE_CLIENT_PROTOCOL) == 32);

extern CABLE_CLIENT_PROTOCOL gCableClientProtocol;

// How often the wait looks at the interface while the lease is pending.
inline constexpr UINTN kDhcpPollMicroseconds = 10000;
