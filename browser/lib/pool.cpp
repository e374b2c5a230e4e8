#include "browser/lib/pool.h"

#include <cstring>

#include "browser/lib/firmware_services.h"

void* AllocatePoolBuffer(UINTN size) {
  void* buffer = nullptr;
  if (gBootServices == nullptr ||
      EFI_ERROR(gBootServices->allocate_pool(EfiBootServicesData, size, &buffer))) {
    return nullptr;
  }
  return buffer;
}

void* AllocZeroedBuffer(UINTN size) {
  void* buffer = AllocatePoolBuffer(size);
  if (buffer != nullptr && size != 0) std::memset(buffer, 0, size);
  return buffer;
}

void FreePoolBuffer(void* buffer) {
  if (buffer != nullptr) gBootServices->free_pool(buffer);
}

void* ReallocPool(void* old, UINTN old_size, UINTN new_size) {
  void* buffer = AllocZeroedBuffer(new_size);
  if (buffer == nullptr) return nullptr;
  if (old != nullptr) {
    const UINTN kept = old_size < new_size ? old_size : new_size;
    if (kept != 0) std::memcpy(buffer, old, kept);
    FreePoolBuffer(old);
  }
  return buffer;
}

int CompareMemory(const void* first, const void* second, UINTN length) {
  const auto* a = static_cast<const int8_t*>(first);
  const auto* b = static_cast<const int8_t*>(second);
  for (UINTN i = 0; i < length; ++i) {
    if (a[i] != b[i]) return a[i] - b[i];
  }
  return 0;
}
