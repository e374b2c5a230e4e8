/*
 * Copies a value into pool memory, freeing the old copy first, so `data` must not point into it.
 */
#include "gui/framework/value_buffer.h"

#include <cstring>

bool CValueBuffer::Assign(const void* data, UINTN size) {
  Clear();
  if (data == nullptr || size == 0) return true;
  PoolPtr<uint8_t> copy = AllocatePool<uint8_t>(size);
  if (copy == nullptr) return false;
  std::memcpy(copy.get(), data, size);
  data_ = std::move(copy);
  size_ = size;
  return true;
}
