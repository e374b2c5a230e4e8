#include "platform/firmware/pool_heap.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/large_block_cache.h"
#include "platform/runtime.h"
#include "uefi/system_table.h"

namespace {

// AllocatePool returns 8-aligned memory; malloc promises what max_align_t needs.
constexpr size_t kPoolAlignment = 8;
constexpr size_t kMallocAlignment = 16;

struct BLOCK_HEADER {
  void* pool_base;
  size_t size;
};
static_assert(sizeof(BLOCK_HEADER) == 16);
static_assert(offsetof(BLOCK_HEADER, size) == 8);

// A block whose pool block came from the cache of large blocks: its header's size has this bit
// set, and its pool block is the size class of its size plus the malloc overhead.
constexpr size_t kCachedBlockFlag = size_t{1} << 63;
constexpr size_t kMallocOverhead = sizeof(BLOCK_HEADER) + kMallocAlignment - kPoolAlignment;

const EFI_BOOT_SERVICES* gPoolServices = nullptr;
CLargeBlockCache gLargeBlocks;

BLOCK_HEADER* HeaderOf(void* block) {
  return reinterpret_cast<BLOCK_HEADER*>(static_cast<uint8_t*>(block) - sizeof(BLOCK_HEADER));
}

}  // namespace

void SetRuntimeBootServices(EFI_BOOT_SERVICES* boot_services) {
  gPoolServices = boot_services;
  gLargeBlocks.SetBootServices(boot_services);
}

void ReleaseKeptHeapBlocks() { gLargeBlocks.Trim(); }

void* AllocateAlignedBlock(size_t size, size_t alignment) {
  if (alignment < kMallocAlignment) alignment = kMallocAlignment;
  if ((alignment & (alignment - 1)) != 0) return nullptr;
  // Room for the header, and for moving the pool's block up to the next aligned address.
  const size_t overhead = sizeof(BLOCK_HEADER) + alignment - kPoolAlignment;
  if (gPoolServices == nullptr || size > (SIZE_MAX >> 1) - overhead) return nullptr;
  if (alignment == kMallocAlignment && size + overhead >= CLargeBlockCache::kLargeBlockBytes) {
    const size_t pool_bytes = CLargeBlockCache::ClassSize(size + overhead);
    void* pool_base = pool_bytes != 0 ? gLargeBlocks.Allocate(pool_bytes) : nullptr;
    if (pool_base == nullptr) return nullptr;
    const uintptr_t first = reinterpret_cast<uintptr_t>(pool_base) + sizeof(BLOCK_HEADER);
    void* block = reinterpret_cast<void*>((first + alignment - 1) & ~(alignment - 1));
    *HeaderOf(block) = {.pool_base = pool_base, .size = size | kCachedBlockFlag};
    return block;
  }
  void* pool_base = nullptr;
  const EFI_STATUS status =
      gPoolServices->allocate_pool(EfiBootServicesData, size + overhead, &pool_base);
  if (EFI_ERROR(status) || pool_base == nullptr) return nullptr;
  const uintptr_t first = reinterpret_cast<uintptr_t>(pool_base) + sizeof(BLOCK_HEADER);
  void* block = reinterpret_cast<void*>((first + alignment - 1) & ~(alignment - 1));
  *HeaderOf(block) = {.pool_base = pool_base, .size = size};
  return block;
}

extern "C" {

void* malloc(size_t size) { return AllocateAlignedBlock(size, kMallocAlignment); }

void* aligned_alloc(size_t alignment, size_t size) { return AllocateAlignedBlock(size, alignment); }

void free(void* block) {
  if (block == nullptr || gPoolServices == nullptr) return;
  const BLOCK_HEADER header = *HeaderOf(block);
  if ((header.size & kCachedBlockFlag) != 0) {
    const size_t size = header.size & ~kCachedBlockFlag;
    gLargeBlocks.Release(header.pool_base, CLargeBlockCache::ClassSize(size + kMallocOverhead));
    return;
  }
  gPoolServices->free_pool(header.pool_base);
}

// no_builtin: the compiler would otherwise see malloc and memset here and call calloc instead.
__attribute__((no_builtin)) void* calloc(size_t count, size_t size) {
  if (size != 0 && count > SIZE_MAX / size) return nullptr;
  void* block = malloc(count * size);
  if (block != nullptr) memset(block, 0, count * size);
  return block;
}

void* realloc(void* block, size_t size) {
  if (block == nullptr) return malloc(size);
  // The header keeps the size the block was made with: a cached block's pool size follows from it.
  const size_t old_size = HeaderOf(block)->size & ~kCachedBlockFlag;
  if (size <= old_size) return block;
  void* grown = malloc(size);
  if (grown == nullptr) return nullptr;
  memcpy(grown, block, old_size);
  free(block);
  return grown;
}

}  // extern "C"
