// A pool buffer for secrets (typed passwords, account names with their passwords): it is wiped
// before it is freed or reused, and the wipe cannot be optimised away.
#pragma once

#include <cstddef>
#include <utility>

#include "uefi/base.h"

// Overwrites `size` bytes with zeros through a volatile pointer.
void WipeMemory(void* buffer, size_t size);

class SecretBuffer {
 public:
  SecretBuffer() = default;
  SecretBuffer(SecretBuffer&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}
  SecretBuffer& operator=(SecretBuffer&& other) noexcept {
    if (this != &other) {
      Release();
      data_ = std::exchange(other.data_, nullptr);
      size_ = std::exchange(other.size_, 0);
    }
    return *this;
  }
  SecretBuffer(const SecretBuffer&) = delete;
  SecretBuffer& operator=(const SecretBuffer&) = delete;
  ~SecretBuffer() { Release(); }

  // A zeroed buffer of `size` bytes in place of the one held; false when it cannot be had.
  bool Allocate(size_t size);
  // Takes over `data`, a pool buffer of `size` bytes that holds a secret, in place of the one held.
  void Adopt(void* data, size_t size);
  // Wipes and frees the buffer held.
  void Release();

  uint8_t* Data() { return data_; }
  const uint8_t* Data() const { return data_; }
  size_t Size() const { return size_; }
  CHAR16* Text() { return reinterpret_cast<CHAR16*>(data_); }

 private:
  uint8_t* data_ = nullptr;
  size_t size_ = 0;
};
