/*
 * Writes a firmware image to the disk whose first block carries the flash label. FindTarget leaves
 * that block in the caller's `sector` buffer, and WriteFlashTarget later adds the length to the
 * same copy and writes it back, so the buffer must stay untouched in between. The image goes out
 * in 64 KiB chunks from block 1 on, and the length is recorded only after the last of them.
 */
#include "reference-board/drivers/flash/flash_target.h"

#include <cstring>

#include "reference-board/common/board_log.h"
#include "reference-board/common/handle_buffer.h"
#include "uefi/block_io.h"

namespace {

constexpr size_t kChunkBytes = 64 * 1024;
constexpr size_t kMaxBlockBytes = 4096;
constexpr size_t kLengthOffset = 32;
constexpr EFI_LBA kLabelBlock = 0;
constexpr EFI_LBA kFirstImageBlock = 1;

// A pool buffer that frees itself.
class PoolBuffer {
 public:
  PoolBuffer(EFI_BOOT_SERVICES* boot_services, size_t size) : boot_services_(boot_services) {
    if (EFI_ERROR(boot_services->allocate_pool(EfiBootServicesData, size, &bytes_))) {
      bytes_ = nullptr;
    }
  }
  ~PoolBuffer() {
    if (bytes_ != nullptr) boot_services_->free_pool(bytes_);
  }
  // A copy would free the same pool memory twice.
  PoolBuffer(const PoolBuffer&) = delete;
  PoolBuffer& operator=(const PoolBuffer&) = delete;
  uint8_t* get() const { return static_cast<uint8_t*>(bytes_); }

 private:
  EFI_BOOT_SERVICES* boot_services_;
  void* bytes_ = nullptr;
};

EFI_BLOCK_IO_PROTOCOL* FindTarget(EFI_BOOT_SERVICES* boot_services, uint8_t* sector) {
  const HandleBuffer disks(boot_services, kBlockIoProtocolGuid);
  for (EFI_HANDLE handle : disks.Handles()) {
    EFI_BLOCK_IO_PROTOCOL* disk = nullptr;
    if (EFI_ERROR(boot_services->handle_protocol(handle, &kBlockIoProtocolGuid,
                                                 reinterpret_cast<void**>(&disk)))) {
      continue;
    }
    const EFI_BLOCK_IO_MEDIA* media = disk->media;
    // The size limit keeps a block within the `sector` buffer. Block sizes that divide 64 KiB make
    // each chunk start on a block boundary and keep a padded chunk within its buffer.
    if (!media->media_present || media->logical_partition || media->read_only ||
        media->block_size == 0 || media->block_size > kMaxBlockBytes ||
        kChunkBytes % media->block_size != 0) {
      continue;
    }
    if (EFI_ERROR(
            disk->read_blocks(disk, media->media_id, kLabelBlock, media->block_size, sector))) {
      continue;
    }
    if (std::memcmp(sector, kFlashTargetLabel, sizeof(kFlashTargetLabel)) == 0) return disk;
  }
  return nullptr;
}

}  // namespace

uint32_t FlashTargetChunks(size_t size) {
  // Rounds up: 65536 bytes are 1 chunk, 65537 are 2, and 0 are none.
  return static_cast<uint32_t>((size + kChunkBytes - 1) / kChunkBytes);
}

bool WriteFlashTarget(EFI_BOOT_SERVICES* boot_services, std::span<const uint8_t> image,
                      void (*progress)(uint32_t chunks_left)) {
  PoolBuffer sector(boot_services, kMaxBlockBytes);
  PoolBuffer chunk(boot_services, kChunkBytes);
  if (sector.get() == nullptr || chunk.get() == nullptr) return false;
  EFI_BLOCK_IO_PROTOCOL* disk = FindTarget(boot_services, sector.get());
  if (disk == nullptr) {
    BoardLog("flash target: none found");
    return false;
  }
  const EFI_BLOCK_IO_MEDIA* media = disk->media;
  // last_block is the number of the last block, so it equals the count of blocks left once the
  // label's is set aside.
  const uint64_t room = media->last_block * uint64_t{media->block_size};
  if (image.size() > room) return false;
  const uint32_t chunks = FlashTargetChunks(image.size());
  for (uint32_t i = 0; i < chunks; ++i) {
    const size_t at = size_t{i} * kChunkBytes;
    const size_t length = std::min(kChunkBytes, image.size() - at);
    // The last chunk is filled up to whole blocks with 0xFF. With 512-byte blocks, a 100000-byte
    // image has 34464 bytes in its second chunk, padded to 34816 and written at block 129.
    const size_t padded = (length + media->block_size - 1) / media->block_size * media->block_size;
    std::memset(chunk.get(), 0xFF, padded);
    std::memcpy(chunk.get(), image.data() + at, length);
    const EFI_LBA lba = kFirstImageBlock + at / media->block_size;
    if (EFI_ERROR(disk->write_blocks(disk, media->media_id, lba, padded, chunk.get()))) {
      BoardLog("flash target: write failed at block %llu", static_cast<unsigned long long>(lba));
      return false;
    }
    // Reaches 0 before the length is written and flushed, so the return value, not the count,
    // tells success.
    progress(chunks - i - 1);
  }
  const uint64_t length = image.size();
  // Offset 32 lies past the label's 19 bytes, terminator included, so the disk is found again next
  // time. Until this block is written, a failed update leaves the earlier length on the disk.
  std::memcpy(sector.get() + kLengthOffset, &length, sizeof(length));
  if (EFI_ERROR(disk->write_blocks(disk, media->media_id, kLabelBlock, media->block_size,
                                   sector.get())) ||
      EFI_ERROR(disk->flush_blocks(disk))) {
    return false;
  }
  BoardLog("flash target: %llu bytes written", static_cast<unsigned long long>(length));
  return true;
}
