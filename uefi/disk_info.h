// The PI specification's Disk Info protocol, as far as the drive code calls it: which channel
// (for AHCI, which port) and which device of it a disk is.
#pragma once

#include "uefi/base.h"

inline constexpr EFI_GUID kDiskInfoProtocolGuid = {
    0xd432a67f, 0x14dc, 0x484b, {0xb3, 0xbb, 0x3f, 0x02, 0x91, 0x84, 0x93, 0x27}};

struct EFI_DISK_INFO_PROTOCOL {
  EFI_GUID interface;
  void* inquiry;
  void* identify;
  void* sense_data;
  EFI_STATUS(EFIAPI* which_ide)(EFI_DISK_INFO_PROTOCOL* self, uint32_t* channel, uint32_t* device);
};
static_assert(offsetof(EFI_DISK_INFO_PROTOCOL, which_ide) == 40);
