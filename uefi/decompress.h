// The firmware's decoder of the UEFI standard compression, as the UEFI standard declares it.
#pragma once

#include "uefi/base.h"

inline constexpr EFI_GUID kDecompressProtocolGuid = {
    0xd8117cfe, 0x94a6, 0x11d4, {0x9a, 0x3a, 0x00, 0x90, 0x27, 0x3f, 0xc1, 0x4d}};

struct EFI_DECOMPRESS_PROTOCOL;

using EFI_DECOMPRESS_GET_INFO = EFI_STATUS(EFIAPI*)(EFI_DECOMPRESS_PROTOCOL* self,
                                                    const void* source, uint32_t source_size,
                                                    uint32_t* destination_size,
                                                    uint32_t* scratch_size);
using EFI_DECOMPRESS_DECOMPRESS = EFI_STATUS(EFIAPI*)(EFI_DECOMPRESS_PROTOCOL* self,
                                                      const void* source, uint32_t source_size,
                                                      void* destination, uint32_t destination_size,
                                                      void* scratch, uint32_t scratch_size);

struct EFI_DECOMPRESS_PROTOCOL {
  EFI_DECOMPRESS_GET_INFO get_info;
  EFI_DECOMPRESS_DECOMPRESS decompress;
};
