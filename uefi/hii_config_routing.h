// The HII configuration routing protocol: configuration strings ("GUID=...&NAME=...&PATH=...",
// then "&OFFSET=..&WIDTH=.." requests and "&VALUE=.." answers) routed to the driver that owns a
// store, and converted to and from the bytes of a buffer store.
#pragma once

#include "uefi/device_path.h"
#include "uefi/hii_package.h"

inline constexpr EFI_GUID kHiiConfigRoutingProtocolGuid = {
    0x587e72d7, 0xcc50, 0x4f79, {0x82, 0x09, 0xca, 0x29, 0x1f, 0xc1, 0xa1, 0x0f}};

struct EFI_HII_CONFIG_ROUTING_PROTOCOL;

// Every result string is pool memory the caller frees. `progress` points into the input: at its
// end on success, else at the element that failed.
using EFI_HII_EXTRACT_CONFIG = EFI_STATUS(EFIAPI*)(const EFI_HII_CONFIG_ROUTING_PROTOCOL* self,
                                                   const CHAR16* request, CHAR16** progress,
                                                   CHAR16** results);
using EFI_HII_EXPORT_CONFIG = EFI_STATUS(EFIAPI*)(const EFI_HII_CONFIG_ROUTING_PROTOCOL* self,
                                                  CHAR16** results);
using EFI_HII_ROUTE_CONFIG = EFI_STATUS(EFIAPI*)(const EFI_HII_CONFIG_ROUTING_PROTOCOL* self,
                                                 const CHAR16* configuration, CHAR16** progress);
using EFI_HII_BLOCK_TO_CONFIG = EFI_STATUS(EFIAPI*)(const EFI_HII_CONFIG_ROUTING_PROTOCOL* self,
                                                    const CHAR16* config_request,
                                                    const uint8_t* block, UINTN block_size,
                                                    CHAR16** config, CHAR16** progress);
using EFI_HII_CONFIG_TO_BLOCK = EFI_STATUS(EFIAPI*)(const EFI_HII_CONFIG_ROUTING_PROTOCOL* self,
                                                    const CHAR16* config_resp, uint8_t* block,
                                                    UINTN* block_size, CHAR16** progress);
using EFI_HII_GET_ALT_CFG = EFI_STATUS(EFIAPI*)(const EFI_HII_CONFIG_ROUTING_PROTOCOL* self,
                                                const CHAR16* config_resp, const EFI_GUID* guid,
                                                const CHAR16* name,
                                                const EFI_DEVICE_PATH_PROTOCOL* device_path,
                                                const uint16_t* alt_cfg_id, CHAR16** alt_cfg_resp);

struct EFI_HII_CONFIG_ROUTING_PROTOCOL {
  EFI_HII_EXTRACT_CONFIG extract_config;
  EFI_HII_EXPORT_CONFIG export_config;
  EFI_HII_ROUTE_CONFIG route_config;
  EFI_HII_BLOCK_TO_CONFIG block_to_config;
  EFI_HII_CONFIG_TO_BLOCK config_to_block;
  EFI_HII_GET_ALT_CFG get_alt_config;
};
static_assert(sizeof(EFI_HII_CONFIG_ROUTING_PROTOCOL) == 48);
