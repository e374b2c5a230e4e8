#include "platform/large_block_cache.h"

namespace {

constexpr int kClassStepsLog2 = 3;  // eight classes between two powers of two

int HighestBit(size_t value) { return 63 - __builtin_clzll(value); }

}  // namespace

size_t CLargeBlockCache::ClassSize(size_t bytes) {
  if (bytes < kLargeBlockBytes) return bytes;
  const size_t step = size_t{1} << (HighestBit(bytes) - kClassStepsLog2);
  if (bytes > SIZE_MAX - (step - 1)) return 0;
  return (bytes + step - 1) & ~(step - 1);
}

void* CLargeBlockCache::Allocate(size_t bytes) {
  if (bytes >= kLargeBlockBytes) {
    for (KEPT_BLOCK& kept : kept_) {
      if (kept.pool_block == nullptr || kept.bytes != bytes) continue;
      void* block = kept.pool_block;
      kept = {};
      kept_bytes_ -= bytes;
      return block;
    }
  }
  if (boot_services_ == nullptr) return nullptr;
  void* block = nullptr;
  EFI_STATUS status = boot_services_->allocate_pool(EfiBootServicesData, bytes, &block);
  if (EFI_ERROR(status) && kept_bytes_ != 0) {
    // The kept blocks may be what the pool is missing.
    Trim();
    status = boot_services_->allocate_pool(EfiBootServicesData, bytes, &block);
  }
  return EFI_ERROR(status) ? nullptr : block;
}

void CLargeBlockCache::Release(void* pool_block, size_t bytes) {
  if (pool_block == nullptr) return;
  if (bytes >= kLargeBlockBytes && bytes <= kKeptBytesLimit - kept_bytes_) {
    for (KEPT_BLOCK& kept : kept_) {
      if (kept.pool_block != nullptr) continue;
      kept = {pool_block, bytes};
      kept_bytes_ += bytes;
      return;
    }
  }
  if (boot_services_ != nullptr) boot_services_->free_pool(pool_block);
}

void CLargeBlockCache::Trim() {
  for (KEPT_BLOCK& kept : kept_) {
    if (kept.pool_block == nullptr) continue;
    if (boot_services_ != nullptr) boot_services_->free_pool(kept.pool_block);
    kept = {};
  }
  kept_bytes_ = 0;
}
