#include "reference-board/loader/pool_watch.h"

namespace {

// Open addressing over the block addresses, with linear probing. The table lives in pages of its
// own, outside the pool it watches; setup keeps some tens of thousands of blocks at once.
constexpr unsigned kSlotBits = 19;
constexpr uint64_t kSlotCount = uint64_t{1} << kSlotBits;
constexpr UINTN kPageSize = 4096;
// Pool blocks are at least 8-aligned: the low bits say nothing.
constexpr unsigned kAddressShift = 3;
constexpr uint64_t kHashMultiplier = 0x9E3779B97F4A7C15ull;

struct POOL_SLOT {
  uintptr_t address;  // 0: empty
  uint64_t size;
};

EFI_BOOT_SERVICES* gWatched = nullptr;
EFI_ALLOCATE_POOL gAllocatePool = nullptr;
EFI_FREE_POOL gFreePool = nullptr;
POOL_SLOT* gSlots = nullptr;
uint64_t gLive = 0;
uint64_t gPeak = 0;

uint64_t Home(uintptr_t address) {
  return ((static_cast<uint64_t>(address) >> kAddressShift) * kHashMultiplier) >> (64 - kSlotBits);
}

uint64_t Next(uint64_t slot) { return (slot + 1) & (kSlotCount - 1); }

void Insert(uintptr_t address, uint64_t size) {
  uint64_t slot = Home(address);
  for (uint64_t probes = 0; probes < kSlotCount; ++probes, slot = Next(slot)) {
    if (gSlots[slot].address == address) gLive -= gSlots[slot].size;  // a free went unseen
    if (gSlots[slot].address == 0 || gSlots[slot].address == address) {
      gSlots[slot] = {address, size};
      gLive += size;
      if (gLive > gPeak) gPeak = gLive;
      return;
    }
  }
}

// Takes the block out and shifts the rest of its run back, so that no probe stops early.
void Remove(uintptr_t address) {
  uint64_t slot = Home(address);
  while (gSlots[slot].address != address) {
    if (gSlots[slot].address == 0) return;  // allocated before the watch
    slot = Next(slot);
  }
  gLive -= gSlots[slot].size;
  uint64_t hole = slot;
  for (uint64_t next = Next(hole); gSlots[next].address != 0; next = Next(next)) {
    const uint64_t home = Home(gSlots[next].address);
    // The entry may fill the hole when its home does not lie after the hole on the run.
    const bool stays = hole <= next ? hole < home && home <= next : hole < home || home <= next;
    if (stays) continue;
    gSlots[hole] = gSlots[next];
    hole = next;
  }
  gSlots[hole] = {};
}

EFI_STATUS EFIAPI AllocatePool(EFI_MEMORY_TYPE pool_type, UINTN size, void** buffer) {
  const EFI_STATUS status = gAllocatePool(pool_type, size, buffer);
  if (EFI_ERROR(status) || buffer == nullptr || *buffer == nullptr) return status;
  const EFI_TPL caller = gWatched->raise_tpl(TPL_HIGH_LEVEL);
  Insert(reinterpret_cast<uintptr_t>(*buffer), size);
  gWatched->restore_tpl(caller);
  return status;
}

EFI_STATUS EFIAPI FreePool(void* buffer) {
  const EFI_STATUS status = gFreePool(buffer);
  if (EFI_ERROR(status) || buffer == nullptr) return status;
  const EFI_TPL caller = gWatched->raise_tpl(TPL_HIGH_LEVEL);
  Remove(reinterpret_cast<uintptr_t>(buffer));
  gWatched->restore_tpl(caller);
  return status;
}

}  // namespace

bool StartPoolWatch(EFI_BOOT_SERVICES* boot_services) {
  const UINTN pages = (kSlotCount * sizeof(POOL_SLOT) + kPageSize - 1) / kPageSize;
  EFI_PHYSICAL_ADDRESS table = 0;
  if (EFI_ERROR(boot_services->allocate_pages(AllocateAnyPages, EfiLoaderData, pages, &table))) {
    return false;
  }
  gSlots = reinterpret_cast<POOL_SLOT*>(static_cast<uintptr_t>(table));
  for (uint64_t slot = 0; slot < kSlotCount; ++slot) gSlots[slot] = {};
  gWatched = boot_services;
  const EFI_TPL caller = boot_services->raise_tpl(TPL_HIGH_LEVEL);
  gAllocatePool = boot_services->allocate_pool;
  gFreePool = boot_services->free_pool;
  boot_services->allocate_pool = AllocatePool;
  boot_services->free_pool = FreePool;
  boot_services->hdr.crc32 = 0;
  boot_services->calculate_crc32(boot_services, boot_services->hdr.header_size,
                                 &boot_services->hdr.crc32);
  boot_services->restore_tpl(caller);
  return true;
}

POOL_READING TakePoolReading() {
  if (gWatched == nullptr) return {};
  const EFI_TPL caller = gWatched->raise_tpl(TPL_HIGH_LEVEL);
  const POOL_READING reading = {gLive, gPeak};
  gPeak = gLive;
  gWatched->restore_tpl(caller);
  return reading;
}
