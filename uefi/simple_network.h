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
