#include "browser/lib/secret_buffer.h"

#include "browser/lib/pool.h"

void WipeMemory(void* buffer, size_t size) {
  volatile uint8_t* bytes = static_cast<volatile uint8_t*>(buffer);
  for (size_t i = 0; i < size; ++i) bytes[i] = 0;
}

bool SecretBuffer::Allocate(size_t size) {
  Release();
  data_ = static_cast<uint8_t*>(AllocZeroedBuffer(size));
  if (data_ == nullptr) return false;
  size_ = size;
  return true;
}

void SecretBuffer::Adopt(void* data, size_t size) {
  Release();
  data_ = static_cast<uint8_t*>(data);
  size_ = data_ != nullptr ? size : 0;
}

void SecretBuffer::Release() {
  if (data_ == nullptr) return;
  WipeMemory(data_, size_);
  FreePoolBuffer(data_);
  data_ = nullptr;
  size_ = 0;
}
