// The mode record of a network interface (its addresses, filters and media state), which the
// managed-network, IPv4, UDP4 and TCP4 protocols report beside their own mode data.
#pragma once

#include <cstddef>

#include "uefi/base.h"

inline constexpr UINTN kMacAddressBytes = 32;
inline constexpr UINTN kMaxMulticastFilters = 16;

struct EFI_MAC_ADDRESS {
  uint8_t addr[kMacAddressBytes];
};
static_assert(sizeof(EFI_MAC_ADDRESS) == 32);

enum EFI_SIMPLE_NETWORK_STATE : uint32_t {
  EfiSimpleNetworkStopped,
  EfiSimpleNetworkStarted,
  EfiSimpleNetworkInitialized,
};

struct EFI_SIMPLE_NETWORK_MODE {
  uint32_t state;
  uint32_t hw_address_size;
  uint32_t media_header_size;
  uint32_t max_packet_size;
  uint32_t nv_ram_size;
  uint32_t nv_ram_access_size;
  uint32_t receive_filter_mask;
  uint32_t receive_filter_setting;
  uint32_t max_m_cast_filter_count;
  uint32_t m_cast_filter_count;
  EFI_MAC_ADDRESS m_cast_filter[kMaxMulticastFilters];
  EFI_MAC_ADDRESS current_address;
  EFI_MAC_ADDRESS broadcast_address;
  EFI_MAC_ADDRESS permanent_address;
  uint8_t if_type;
  BOOLEAN mac_address_changeable;
  BOOLEAN multiple_tx_supported;
  BOOLEAN media_present_supported;
  BOOLEAN media_present;
};
static_assert(offsetof(EFI_SIMPLE_NETWORK_MODE, m_cast_filter) == 40);
static_assert(offsetof(EFI_SIMPLE_NETWORK_MODE, current_address) == 552);
static_assert(offsetof(EFI_SIMPLE_NETWORK_MODE, if_type) == 648);
static_assert(sizeof(EFI_SIMPLE_NETWORK_MODE) == 656);

inline constexpr EFI_GUID kSimpleNetworkProtocolGuid = {
    0xa19832b9, 0xac25, 0x11d3, {0x9a, 0x2d, 0x00, 0x90, 0x27, 0x3f, 0xc1, 0x4d}};

struct EFI_SIMPLE_NETWORK_PROTOCOL;

inline constexpr uint32_t EFI_SIMPLE_NETWORK_RECEIVE_INTERRUPT = 0x01;
inline constexpr uint32_t EFI_SIMPLE_NETWORK_TRANSMIT_INTERRUPT = 0x02;

using EFI_SIMPLE_NETWORK_GET_STATUS = EFI_STATUS(EFIAPI*)(EFI_SIMPLE_NETWORK_PROTOCOL* self,
                                                          uint32_t* interrupt_status,
                                                          void** tx_buffer);
// With a header size of 0 the buffer holds the whole frame; otherwise the card writes the
// header's first `header_size` bytes from the addresses and the protocol given.
using EFI_SIMPLE_NETWORK_TRANSMIT = EFI_STATUS(EFIAPI*)(EFI_SIMPLE_NETWORK_PROTOCOL* self,
                                                        UINTN header_size, UINTN buffer_size,
                                                        void* buffer, const EFI_MAC_ADDRESS* source,
                                                        const EFI_MAC_ADDRESS* destination,
                                                        const uint16_t* protocol);
using EFI_SIMPLE_NETWORK_RECEIVE = EFI_STATUS(EFIAPI*)(EFI_SIMPLE_NETWORK_PROTOCOL* self,
                                                       UINTN* header_size, UINTN* buffer_size,
                                                       void* buffer, EFI_MAC_ADDRESS* source,
                                                       EFI_MAC_ADDRESS* destination,
                                                       uint16_t* protocol);
// Members that nobody here calls keep their slots only.
using EFI_SIMPLE_NETWORK_UNUSED = void*;

struct EFI_SIMPLE_NETWORK_PROTOCOL {
  uint64_t revision;
  // Start, Stop, Initialize, Reset, Shutdown, ReceiveFilters, StationAddress, Statistics,
  // MCastIpToMac, NvData.
  EFI_SIMPLE_NETWORK_UNUSED unused[10];
  EFI_SIMPLE_NETWORK_GET_STATUS get_status;
  EFI_SIMPLE_NETWORK_TRANSMIT transmit;
  EFI_SIMPLE_NETWORK_RECEIVE receive;
  EFI_EVENT wait_for_packet;
  EFI_SIMPLE_NETWORK_MODE* mode;
};
static_assert(offsetof(EFI_SIMPLE_NETWORK_PROTOCOL, get_status) == 88);
static_assert(offsetof(EFI_SIMPLE_NETWORK_PROTOCOL, wait_for_packet) == 112);
static_assert(offsetof(EFI_SIMPLE_NETWORK_PROTOCOL, mode) == 120);
