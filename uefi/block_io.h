// The storage protocols the boot code reads: Block I/O (the medium of a disk or partition), the
// Disk I/O marker through which file systems bind to a disk, and the PI standard's Disk Info
// protocol with the channel and device a disk hangs on.
#pragma once

#include <cstddef>

#include "uefi/base.h"
#include "uefi/disk_info.h"

inline constexpr EFI_GUID kBlockIoProtocolGuid = {
    0x964e5b21, 0x6459, 0x11d2, {0x8e, 0x39, 0x00, 0xa0, 0xc9, 0x69, 0x72, 0x3b}};
inline constexpr EFI_GUID kDiskIoProtocolGuid = {
    0xce345171, 0xba0b, 0x11d2, {0x8e, 0x4f, 0x00, 0xa0, 0xc9, 0x69, 0x72, 0x3b}};

struct EFI_BLOCK_IO_MEDIA {
  uint32_t media_id;
  BOOLEAN removable_media;
  BOOLEAN media_present;
  BOOLEAN logical_partition;
  BOOLEAN read_only;
  BOOLEAN write_caching;
  uint32_t block_size;
  uint32_t io_align;
  EFI_LBA last_block;
};
static_assert(offsetof(EFI_BLOCK_IO_MEDIA, block_size) == 12);
static_assert(offsetof(EFI_BLOCK_IO_MEDIA, last_block) == 24);
static_assert(sizeof(EFI_BLOCK_IO_MEDIA) == 32);

struct EFI_BLOCK_IO_PROTOCOL;
using EFI_BLOCK_RESET = EFI_STATUS(EFIAPI*)(EFI_BLOCK_IO_PROTOCOL* self,
                                            BOOLEAN extended_verification);
using EFI_BLOCK_READ = EFI_STATUS(EFIAPI*)(EFI_BLOCK_IO_PROTOCOL* self, uint32_t media_id,
                                           EFI_LBA lba, UINTN buffer_size, void* buffer);
using EFI_BLOCK_WRITE = EFI_STATUS(EFIAPI*)(EFI_BLOCK_IO_PROTOCOL* self, uint32_t media_id,
                                            EFI_LBA lba, UINTN buffer_size, const void* buffer);
using EFI_BLOCK_FLUSH = EFI_STATUS(EFIAPI*)(EFI_BLOCK_IO_PROTOCOL* self);

struct EFI_BLOCK_IO_PROTOCOL {
  uint64_t revision;
  EFI_BLOCK_IO_MEDIA* media;
  EFI_BLOCK_RESET reset;
  EFI_BLOCK_READ read_blocks;
  EFI_BLOCK_WRITE write_blocks;
  EFI_BLOCK_FLUSH flush_blocks;
};
static_assert(sizeof(EFI_BLOCK_IO_PROTOCOL) == 48);
