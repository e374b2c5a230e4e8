/*
 * Hands out host memory and keeps a BLOCK for each allocation in live_, keyed by address. Both
 * allocators count through TakeAllocation and register with Hold; both free functions look the
 * address up, then call Release before the memory goes back to the host. The byte totals, the map
 * key and the watched-bytes search hang on those two helpers, so new ways to allocate or free must
 * use them too.
 */
#include "tests/fake/pool.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "tests/fake/violation.h"

namespace {

std::string Hex(uintptr_t value) {
  std::ostringstream text;
  text << "0x" << std::hex << value;
  return text.str();
}

}  // namespace

// The count rises even when the allocation fails, so a planned failure happens once. With 5
// allocations made, FailNthAllocation(1) sets fail_at_ to 6; the next call counts to 6 and fails,
// and the one after counts to 7 and succeeds.
bool FakePool::TakeAllocation() {
  ++allocations_;
  return fail_at_ == 0 || allocations_ != fail_at_;
}

bool FakePool::IsValidType(EFI_MEMORY_TYPE type) const {
  return type != EfiReservedMemoryType && type != EfiConventionalMemory &&
         type != EfiPersistentMemory && type < EfiMaxMemoryType;
}

// The host may return an address that was freed earlier. It has to leave freed_, or a later bad
// free of it would be reported with the wrong reason.
void FakePool::Hold(const BLOCK& block) {
  freed_.erase(block.address);
  live_[block.address] = block;
  live_bytes_ += block.size;
  if (live_bytes_ > peak_bytes_) peak_bytes_ = live_bytes_;
  ++map_key_;
}

namespace {

bool Holds(const FakePool::BLOCK& block, const std::vector<uint8_t>& bytes) {
  // An empty pattern matches nothing here, although std::search would find it at once. The size
  // test also skips blocks too small to hold the pattern.
  if (bytes.empty() || block.size < bytes.size()) return false;
  const auto* start = reinterpret_cast<const uint8_t*>(block.address);
  return std::search(start, start + block.size, bytes.begin(), bytes.end()) != start + block.size;
}

}  // namespace

std::vector<FakePool::BLOCK> FakePool::LiveBlocksHolding(const std::vector<uint8_t>& bytes) const {
  std::vector<BLOCK> holding;
  for (const auto& [address, block] : live_) {
    if (Holds(block, bytes)) holding.push_back(block);
  }
  return holding;
}

// Must run before the memory is freed, because the search reads the block's bytes. A block is
// listed once even if it holds several watched patterns.
void FakePool::Release(std::map<uintptr_t, BLOCK>::iterator block) {
  for (const std::vector<uint8_t>& bytes : watched_) {
    if (Holds(block->second, bytes)) {
      freed_holding_.push_back(block->second);
      break;
    }
  }
  live_bytes_ -= block->second.size;
  freed_.insert(block->first);
  live_.erase(block);
  ++map_key_;
}

EFI_STATUS FakePool::AllocatePool(EFI_MEMORY_TYPE type, UINTN size, void** buffer) {
  if (buffer == nullptr || !IsValidType(type)) {
    ReportViolation("AllocatePool with a null result pointer or an invalid memory type");
    return EFI_INVALID_PARAMETER;
  }
  if (!TakeAllocation()) return EFI_OUT_OF_RESOURCES;
  // Exactly `size` bytes, so the sanitizer catches a read or write past them; malloc's
  // alignment (16) is at least the pool's (8).
  void* memory = std::malloc(size == 0 ? 1 : size);
  if (memory == nullptr) return EFI_OUT_OF_RESOURCES;
  std::memset(memory, kFreshMemoryPattern, size);
  const uintptr_t address = reinterpret_cast<uintptr_t>(memory);
  Hold({address, size, type, allocations_, /*pages=*/false});
  *buffer = memory;
  return EFI_SUCCESS;
}

EFI_STATUS FakePool::FreePool(void* buffer) {
  const uintptr_t address = reinterpret_cast<uintptr_t>(buffer);
  auto found = live_.find(address);
  // Pool and page blocks share live_, so the pages flag decides whether this is the matching free
  // function.
  if (found == live_.end() || found->second.pages) {
    if (freed_.count(address) != 0) {
      ReportViolation("FreePool of " + Hex(address) + ", which was already freed");
    } else if (found != live_.end()) {
      ReportViolation("FreePool of " + Hex(address) + ", which AllocatePages returned");
    } else {
      ReportViolation("FreePool of " + Hex(address) + ", which AllocatePool did not return");
    }
    return EFI_INVALID_PARAMETER;
  }
  Release(found);
  std::free(buffer);
  return EFI_SUCCESS;
}

EFI_STATUS FakePool::AllocatePages(EFI_ALLOCATE_TYPE type, EFI_MEMORY_TYPE memory_type, UINTN pages,
                                   EFI_PHYSICAL_ADDRESS* memory) {
  if (memory == nullptr || !IsValidType(memory_type) || type >= MaxAllocateType) {
    ReportViolation("AllocatePages with invalid arguments");
    return EFI_INVALID_PARAMETER;
  }
  // The host cannot honour a fixed or bounded address.
  if (type != AllocateAnyPages) return EFI_NOT_FOUND;
  if (!TakeAllocation()) return EFI_OUT_OF_RESOURCES;
  // A request for 0 pages reserves one page but is recorded with size 0, so it must be freed with
  // a count of 0.
  const size_t size = pages * EFI_PAGE_SIZE;
  void* block = std::aligned_alloc(EFI_PAGE_SIZE, size == 0 ? EFI_PAGE_SIZE : size);
  if (block == nullptr) return EFI_OUT_OF_RESOURCES;
  std::memset(block, kFreshMemoryPattern, size);
  const uintptr_t address = reinterpret_cast<uintptr_t>(block);
  Hold({address, size, memory_type, allocations_, /*pages=*/true});
  *memory = address;
  return EFI_SUCCESS;
}

EFI_STATUS FakePool::FreePages(EFI_PHYSICAL_ADDRESS memory, UINTN pages) {
  const uintptr_t address = static_cast<uintptr_t>(memory);
  auto found = live_.find(address);
  if (found == live_.end() || !found->second.pages) {
    ReportViolation("FreePages of " + Hex(address) + ", which AllocatePages did not return" +
                    (freed_.count(address) != 0 ? " (it was already freed)" : ""));
    return EFI_NOT_FOUND;
  }
  // Pages are freed only as a whole: a block of 2 pages has size 8192, and freeing 1 page of it
  // (4096) is refused and leaves it live.
  if (found->second.size != pages * EFI_PAGE_SIZE) {
    ReportViolation("FreePages of " + std::to_string(pages) + " pages at " + Hex(address) +
                    ", allocated as " + std::to_string(found->second.size / EFI_PAGE_SIZE));
    return EFI_INVALID_PARAMETER;
  }
  Release(found);
  std::free(reinterpret_cast<void*>(address));
  return EFI_SUCCESS;
}

// The copy is an ordinary pool block: it counts as an allocation, and its receiver frees it with
// FreePool. Size 0 also gives a non-null pointer, so null means failure alone.
void* FakePool::Duplicate(const void* bytes, size_t size) {
  void* copy = nullptr;
  if (AllocatePool(EfiBootServicesData, size, &copy) != EFI_SUCCESS) return nullptr;
  if (size != 0) std::memcpy(copy, bytes, size);
  return copy;
}

std::vector<FakePool::BLOCK> FakePool::LiveBlocks(uint64_t since_mark) const {
  std::vector<BLOCK> blocks;
  for (const auto& [address, block] : live_) {
    // A block carries the count after its own allocation. With a mark of 5, the next block has
    // sequence 6 and is listed, while the block numbered 5 is not.
    if (block.sequence > since_mark) blocks.push_back(block);
  }
  return blocks;
}
