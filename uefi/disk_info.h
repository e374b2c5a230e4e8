// The PI specification's Disk Info protocol, as far as the driver calls it: which channel (for
// AHCI, which port) and which device of it a disk is, and the disk's ATA identify data.
#pragma once

#include <cstddef>
#include <cstdint>

#include "uefi/base.h"

inline constexpr EFI_GUID kDiskInfoProtocolGuid = {
    0xd432a67f, 0x14dc, 0x484b, {0xb3, 0xbb, 0x3f, 0x02, 0x91, 0x84, 0x93, 0x27}};

// The size of ATA identify data, in bytes.
inline constexpr uint32_t kAtaIdentifyDataSize = 512;

// The interface GUID names the bus (IDE, AHCI, NVMe, USB...).
struct EFI_DISK_INFO_PROTOCOL;
using EFI_DISK_INFO_QUERY = EFI_STATUS(EFIAPI*)(EFI_DISK_INFO_PROTOCOL* self, void* data,
                                                uint32_t* data_size);
using EFI_DISK_INFO_WHICH_IDE = EFI_STATUS(EFIAPI*)(EFI_DISK_INFO_PROTOCOL* self,
                                                    uint32_t* ide_channel, uint32_t* ide_device);
struct EFI_DISK_INFO_PROTOCOL {
  EFI_GUID interface;
  EFI_DISK_INFO_QUERY inquiry;
  EFI_DISK_INFO_QUERY identify;
  EFI_DISK_INFO_QUERY sense_data;
  EFI_DISK_INFO_WHICH_IDE which_ide;
};
static_assert(offsetof(EFI_DISK_INFO_PROTOCOL, which_ide) == 40);
