// Boot-services pool memory for the setup code: allocation, zeroed allocation, reallocation with
// the contents kept, and an owning pointer that frees its buffer.
#pragma once

#include <memory>

#include "uefi/base.h"

// Boot-services data pool memory, or null.
void* AllocatePoolBuffer(UINTN size);
// The same, cleared to zero.
void* AllocZeroedBuffer(UINTN size);
// Frees a pool buffer; nothing for null.
void FreePoolBuffer(void* buffer);

// Frees the buffer and clears the caller's pointer; nothing for a null pointer or target.
template <typename T>
void FreeAndNull(T** pointer) {
  if (pointer == nullptr || *pointer == nullptr) return;
  FreePoolBuffer(const_cast<void*>(static_cast<const void*>(*pointer)));
  *pointer = nullptr;
}

// A new zeroed buffer of `new_size` holding the first min(old, new) bytes of `old`, which is
// freed. On failure nothing is freed and null is returned.
void* ReallocPool(void* old, UINTN old_size, UINTN new_size);

// 0 when the first `length` bytes are equal, else the difference of the first differing bytes,
// each taken as a signed 8-bit value (first minus second).
int CompareMemory(const void* first, const void* second, UINTN length);

struct PoolDeleter {
  void operator()(const void* buffer) const { FreePoolBuffer(const_cast<void*>(buffer)); }
};

// An owned pool buffer.
template <typename T>
using PoolPtr = std::unique_ptr<T, PoolDeleter>;

template <typename T>
PoolPtr<T> AllocatePool(UINTN size) {
  return PoolPtr<T>(static_cast<T*>(AllocatePoolBuffer(size)));
}

template <typename T>
PoolPtr<T> AllocateZeroedPool(UINTN size) {
  return PoolPtr<T>(static_cast<T*>(AllocZeroedBuffer(size)));
}
