// The C++ run time inside firmware: the global allocation functions on the pool heap, and the
// handler of a pure virtual call. There are no exceptions, so a plain new that cannot allocate
// stops the machine, as a thrown bad_alloc would without a handler; the nothrow forms return null.
#include <cstddef>
#include <cstdlib>
#include <new>

#include "platform/firmware/pool_heap.h"

namespace std {
const nothrow_t nothrow{};
}  // namespace std

namespace {

constexpr size_t kDefaultNewAlignment = __STDCPP_DEFAULT_NEW_ALIGNMENT__;

void* AllocateOrNull(size_t size, size_t alignment) {
  return AllocateAlignedBlock(size == 0 ? 1 : size, alignment);
}

void* AllocateOrStop(size_t size, size_t alignment) {
  void* block = AllocateOrNull(size, alignment);
  if (block == nullptr) abort();
  return block;
}

}  // namespace

extern "C" void __cxa_pure_virtual() { abort(); }

void* operator new(size_t size) { return AllocateOrStop(size, kDefaultNewAlignment); }
void* operator new[](size_t size) { return AllocateOrStop(size, kDefaultNewAlignment); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  return AllocateOrNull(size, kDefaultNewAlignment);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
  return AllocateOrNull(size, kDefaultNewAlignment);
}
void* operator new(size_t size, std::align_val_t alignment) {
  return AllocateOrStop(size, static_cast<size_t>(alignment));
}
void* operator new[](size_t size, std::align_val_t alignment) {
  return AllocateOrStop(size, static_cast<size_t>(alignment));
}
void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return AllocateOrNull(size, static_cast<size_t>(alignment));
}
void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return AllocateOrNull(size, static_cast<size_t>(alignment));
}

void operator delete(void* block) noexcept { free(block); }
void operator delete[](void* block) noexcept { free(block); }
void operator delete(void* block, size_t) noexcept { free(block); }
void operator delete[](void* block, size_t) noexcept { free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { free(block); }
void operator delete(void* block, std::align_val_t) noexcept { free(block); }
void operator delete[](void* block, std::align_val_t) noexcept { free(block); }
void operator delete(void* block, size_t, std::align_val_t) noexcept { free(block); }
void operator delete[](void* block, size_t, std::align_val_t) noexcept { free(block); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept { free(block); }
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept {
  free(block);
}
