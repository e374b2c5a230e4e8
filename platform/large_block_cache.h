// Large heap blocks kept for reuse. The framework makes and drops layers of a few sizes over and
// over, and the firmware's pool is slow at blocks of hundreds of kilobytes: a freed large block is
// kept in a size class and handed out again for the next request of that class, up to a bounded
// number of bytes; everything else goes to the pool as before.
#pragma once

#include <cstddef>
#include <cstdint>

#include "uefi/system_table.h"

class CLargeBlockCache {
 public:
  // Requests below this many bytes go to the pool directly.
  static constexpr size_t kLargeBlockBytes = 64 * 1024;
  // At most this many bytes of freed blocks are kept.
  static constexpr size_t kKeptBytesLimit = 8 * 1024 * 1024;
  static constexpr size_t kSlotCount = 24;

  // The pool size that a large request of `bytes` is rounded up to: one of eight classes between
  // two powers of two, so a block wastes at most an eighth of itself. 0 when it overflows.
  static size_t ClassSize(size_t bytes);

  explicit CLargeBlockCache(const EFI_BOOT_SERVICES* boot_services = nullptr)
      : boot_services_(boot_services) {}
  void SetBootServices(const EFI_BOOT_SERVICES* boot_services) { boot_services_ = boot_services; }

  // A pool block of at least `bytes` (already a ClassSize for large requests), or nullptr.
  void* Allocate(size_t bytes);
  // Gives back a block of Allocate(bytes): kept when there is room, else freed to the pool.
  void Release(void* pool_block, size_t bytes);
  // Frees every kept block to the pool.
  void Trim();
  size_t KeptBytes() const { return kept_bytes_; }

 private:
  struct KEPT_BLOCK {
    void* pool_block;
    size_t bytes;
  };

  const EFI_BOOT_SERVICES* boot_services_;
  KEPT_BLOCK kept_[kSlotCount] = {};
  size_t kept_bytes_ = 0;
};
