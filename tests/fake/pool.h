// Pool and page memory of the fake firmware. Every block is tracked, so a double free or a
// pointer the pool never returned fails the test with its reason, and the blocks still held
// can be listed. Any allocation can be made to fail. New memory is filled with a pattern, as
// pool memory is not zeroed.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "uefi/system_table.h"

class FakePool {
 public:
  static constexpr uint8_t kFreshMemoryPattern = 0xAF;

  struct BLOCK {
    uintptr_t address;
    size_t size;
    EFI_MEMORY_TYPE type;
    uint64_t sequence;  // Counts allocations from the start; see Mark().
    bool pages;
  };

  EFI_STATUS AllocatePool(EFI_MEMORY_TYPE type, UINTN size, void** buffer);
  EFI_STATUS FreePool(void* buffer);
  EFI_STATUS AllocatePages(EFI_ALLOCATE_TYPE type, EFI_MEMORY_TYPE memory_type, UINTN pages,
                           EFI_PHYSICAL_ADDRESS* memory);
  EFI_STATUS FreePages(EFI_PHYSICAL_ADDRESS memory, UINTN pages);

  // A pool copy of `bytes` for a service that hands the caller a buffer; null when the
  // allocation was made to fail.
  void* Duplicate(const void* bytes, size_t size);

  // Makes the n-th allocation from now fail with EFI_OUT_OF_RESOURCES (1 is the next one).
  // Every service that allocates in a real firmware counts: pool, pages, buffers handed out,
  // events, protocol installs and notify registrations.
  void FailNthAllocation(uint64_t n) { fail_at_ = allocations_ + n; }
  // Counts one allocation of a service; false when that allocation is to fail.
  bool TakeAllocation();
  uint64_t AllocationCount() const { return allocations_; }

  // The blocks held now, and those of them allocated after `mark` (a value of Mark()).
  uint64_t Mark() const { return allocations_; }
  std::vector<BLOCK> LiveBlocks(uint64_t since_mark = 0) const;

  // Bytes held now in pool blocks and pages, and the most held at once since the start or the
  // last ResetPeak().
  size_t LiveBytes() const { return live_bytes_; }
  size_t PeakBytes() const { return peak_bytes_; }
  void ResetPeak() { peak_bytes_ = live_bytes_; }

  // Bytes a test watches for (a typed secret): every block is searched when it is freed, and the
  // blocks that held them are kept as a list; LiveBlocksHolding searches the blocks held now.
  void WatchFor(std::vector<uint8_t> bytes) { watched_.push_back(std::move(bytes)); }
  const std::vector<BLOCK>& FreedBlocksHoldingWatched() const { return freed_holding_; }
  std::vector<BLOCK> LiveBlocksHolding(const std::vector<uint8_t>& bytes) const;

  // Changes whenever the memory map does, for ExitBootServices.
  UINTN MapKey() const { return map_key_; }

 private:
  bool IsValidType(EFI_MEMORY_TYPE type) const;
  void Hold(const BLOCK& block);
  void Release(std::map<uintptr_t, BLOCK>::iterator block);

  std::map<uintptr_t, BLOCK> live_;
  std::set<uintptr_t> freed_;
  std::vector<std::vector<uint8_t>> watched_;
  std::vector<BLOCK> freed_holding_;
  uint64_t allocations_ = 0;
  uint64_t fail_at_ = 0;
  UINTN map_key_ = 1;
  size_t live_bytes_ = 0;
  size_t peak_bytes_ = 0;
};
